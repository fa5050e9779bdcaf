#!/usr/bin/env python3
"""Measures and checks the exports of the DAW check's sessions (see ardour-check.sh).
Standard library only.

  measure.py complete WAV FRAMES
      exit status 0 when WAV holds FRAMES frames of 32-bit samples
  measure.py table WIDTH FIRST SPACING DEFAULTS.wav LABEL...
      the same for a session with only the plug-in the README tells to insert on such a
      track, in both formats, at its defaults
  measure.py check WIDTH FIRST SPACING DEFAULTS.wav CATHEDRAL.wav LABEL...
      prints, per slot and channel, the dry click's peak and the tail level 0.2 s and
      1 s after it (dBFS) in both exports, then the checks below; exit status 1 when
      one fails. LABEL names slot 1 on: "VST3 Korvane Nimbrel 7.1.4" and so on; slot 0
      is the reference track, whose click comes out as it went in.

Slot k's track gets one click of 0.5 (-6.02 dBFS) on each channel at FIRST + SPACING k
seconds.
The first export runs every plug-in at its defaults (dry/wet 35 %), the second after
"Cathedral Space" (dry/wet 42 %, master reverb time 4.8 s instead of 2.4 s) was chosen
in every plug-in and the session saved and reopened.

Checks, and how closely (the plug-ins' modulated tails differ by up to about 1.5 dB
between instances started at other moments, so tails are compared loosely):
  - the reference click reads -6.02 dBFS within 0.05 dB on every channel;
  - stereo tracks: every plug-in passes the dry click on L and R at the dry/wet law's
    level within 0.5 dB of the stereo plug-in's, which itself is within 0.05 dB of the
    law, and its tail 0.2 s later is above -80 dBFS. A bed plug-in hears only L and R
    of its bed there, so its front zone takes less of them: its tail lies 4 to 10 dB
    below the stereo plug-in's (about 7 dB);
  - 12-channel tracks: the 7.1.4 plug-in runs once across the bed with the dry click on
    its eleven speakers (within 0.05 dB of the law), a tail on each, and nothing on the
    LFE (below -100 dBFS); the stereo plug-in runs as six stereo copies, which give
    every channel, the LFE too, the dry click and a tail; the 5.1 plug-in runs as two
    copies, each muting its own fourth channel (3 and 9); VST3 and LV2 give the same
    dry level on every channel within 0.05 dB;
  - the README's table: on a mono, 5.1, 7.1 and 7.1.2 track the plug-in it names passes
    the dry click on every channel but the LFE (within 0.05 dB of the law), gives each a
    tail above -80 dBFS, mutes the LFE (below -100 dBFS), and VST3 and LV2 agree on the
    dry level within 0.05 dB;
  - reopened with "Cathedral Space": every plug-in's dry click is at the preset's
    dry/wet level within 0.05 dB, and its tail falls at least 7 dB less from 0.2 s to
    1 s than at the defaults (the doubled reverb time halves the fall, about 23 to 12 dB).
    Ardour 7.3 deletes an LV2 plug-in's saved state while it reopens a session in which
    it runs the plug-in as three or more copies: the stereo LV2 plug-in on 12 channels
    comes back at its defaults; that is reported, not checked.
"""

import array
import math
import sys
import wave

CLICK = 0.5
DRY_WINDOW = (-0.0005, 0.0005)   # s around the click: the dry click alone
TAIL_WINDOW = (0.19, 0.21)       # s after it: the tail "0.2 s after"
LATE_WINDOW = (0.95, 1.05)       # s after it: how far the tail fell by then
FLOOR_DB = -240.0

DEFAULT_WET = 0.35
CATHEDRAL_WET = 0.42
LFE = 3


def db(x):
    return 20.0 * math.log10(x) if x > 0.0 else FLOOR_DB


class Export:
    def __init__(self, path):
        with wave.open(path, "rb") as w:
            if w.getsampwidth() != 4:
                raise ValueError(f"{path}: expected 32-bit samples, got {8 * w.getsampwidth()}-bit")
            self.rate = w.getframerate()
            self.channels = w.getnchannels()
            self.frames = w.getnframes()
            data = array.array("i")
            data.frombytes(w.readframes(self.frames))
        if sys.byteorder != "little":
            data.byteswap()
        if len(data) != self.frames * self.channels:
            raise ValueError(f"{path}: {len(data) // max(1, self.channels)} of {self.frames} frames")
        self.data = data
        self.scale = 1.0 / 2147483648.0

    def window(self, channel, start, length):
        start = max(0, min(self.frames, start))
        end = max(start, min(self.frames, start + length))
        return self.data[start * self.channels + channel:end * self.channels + channel:self.channels]

    def peak(self, channel, start, length):
        return max((abs(v) for v in self.window(channel, start, length)), default=0) * self.scale

    def rms(self, channel, start, length):
        w = self.window(channel, start, length)
        return math.sqrt(sum(float(v) * v for v in w) / len(w)) * self.scale if w else 0.0

    def first_above(self, channel, start, threshold):
        limit = threshold / self.scale
        for i in range(max(0, start), self.frames):
            if abs(self.data[i * self.channels + channel]) > limit:
                return i
        return -1


class Reading:
    """One channel of one slot: the dry peak and the tail levels, in dBFS."""

    def __init__(self, dry, tail, late):
        self.dry, self.tail, self.late = dry, tail, late

    @property
    def fall(self):
        return self.late - self.tail


def read_slots(path, first, spacing, count):
    """Per slot, one Reading per channel. The click's sample comes from the reference
    track in slot 0, so the export's own offset does not matter."""
    e = Export(path)
    onset = e.first_above(0, int(round(first * e.rate)) - e.rate // 10, 1.0e-3)
    if onset < 0:
        raise ValueError(f"{path}: the reference click is missing")

    def span(window):
        a, b = (int(round(t * e.rate)) for t in window)
        return a, b - a

    dry, tail, late = span(DRY_WINDOW), span(TAIL_WINDOW), span(LATE_WINDOW)
    slots = []
    for k in range(count):
        at = onset + int(round(k * spacing * e.rate))
        slots.append([Reading(db(e.peak(c, at + dry[0], dry[1] + 1)), db(e.rms(c, at + tail[0], tail[1])),
                              db(e.rms(c, at + late[0], late[1])))
                      for c in range(e.channels)])
    return slots


class Checks:
    """Prints only what fails; the tables above hold every reading."""

    def __init__(self):
        self.count = 0
        self.failures = 0

    def expect(self, ok, what):
        self.count += 1
        if not ok:
            print(f"  FAIL {what}")
            self.failures += 1

    def near(self, value, target, tolerance, what):
        self.expect(abs(value - target) <= tolerance, f"{what}: {value:.2f} dB, {target:.2f} +- {tolerance} dB")

    def above(self, value, floor, what):
        self.expect(value > floor, f"{what}: {value:.2f} dBFS, above {floor} dBFS")

    def below(self, value, ceiling, what):
        self.expect(value < ceiling, f"{what}: {value:.2f} dBFS, below {ceiling} dBFS")


def print_table(title, labels, slots):
    print(title)
    for label, readings in zip(labels, slots):
        print(f"  {label:<28} dry  " + " ".join(f"{r.dry:7.2f}" for r in readings))
        print(f"  {'':<28} 0.2 s" + " ".join(f"{r.tail:7.2f}" for r in readings))
        print(f"  {'':<28} 1 s  " + " ".join(f"{r.late:7.2f}" for r in readings))


def law(wet):
    return db(CLICK * (1.0 - wet))


def check(width, first, spacing, defaults_path, cathedral_path, labels):
    labels = ["reference"] + labels
    defaults = read_slots(defaults_path, first, spacing, len(labels))
    cathedral = read_slots(cathedral_path, first, spacing, len(labels))
    print_table(f"{width}-channel tracks, defaults ({defaults_path}):", labels, defaults)
    print_table(f"{width}-channel tracks, reopened with Cathedral Space ({cathedral_path}):", labels, cathedral)

    checks = Checks()
    slot = {label: k for k, label in enumerate(labels)}
    channels = range(len(defaults[0]))

    for c in channels:
        checks.near(defaults[0][c].dry, db(CLICK), 0.05, f"reference click, channel {c + 1}")

    for fmt in ("VST3", "LV2"):
        stereo = defaults[slot[f"{fmt} Korvane Nimbrel"]]

        if width == 2:
            for c in channels:
                checks.near(stereo[c].dry, law(DEFAULT_WET), 0.05, f"{fmt} stereo plug-in's dry click, channel {c + 1}")
            for bed in ("", " 5.1", " 7.1.2", " 7.1.4"):
                name = f"{fmt} Korvane Nimbrel{bed}"
                r = defaults[slot[name]]
                for c in channels:
                    checks.near(r[c].dry, stereo[c].dry, 0.5, f"{name}: dry click on channel {c + 1} against the stereo plug-in's")
                    checks.above(r[c].tail, -80.0, f"{name}: tail on channel {c + 1}")
                    if bed:
                        difference = r[c].tail - stereo[c].tail
                        checks.expect(-10.0 <= difference <= -4.0,
                                      f"{name}: tail on channel {c + 1} {difference:.2f} dB from the stereo plug-in's, -10 to -4 dB")
        else:
            bed = defaults[slot[f"{fmt} Korvane Nimbrel 7.1.4"]]
            for c in channels:
                if c == LFE:
                    checks.below(bed[c].dry, -100.0, f"{fmt} 7.1.4: the LFE's dry")
                    checks.below(bed[c].tail, -100.0, f"{fmt} 7.1.4: the LFE's tail")
                else:
                    checks.near(bed[c].dry, law(DEFAULT_WET), 0.05, f"{fmt} 7.1.4: dry click, channel {c + 1}")
                    checks.above(bed[c].tail, -80.0, f"{fmt} 7.1.4: tail, channel {c + 1}")

            for c in channels:
                checks.near(stereo[c].dry, law(DEFAULT_WET), 0.05, f"{fmt} stereo copies: dry click, channel {c + 1}")
                checks.above(stereo[c].tail, -80.0, f"{fmt} stereo copies: tail, channel {c + 1}")

            copies = defaults[slot[f"{fmt} Korvane Nimbrel 5.1"]]
            for c in channels:
                if c in (LFE, LFE + 6):
                    checks.below(copies[c].dry, -100.0, f"{fmt} 5.1 copies: channel {c + 1} muted as a copy's LFE")
                else:
                    checks.near(copies[c].dry, law(DEFAULT_WET), 0.05, f"{fmt} 5.1 copies: dry click, channel {c + 1}")

    for bed in ("", " 5.1", " 7.1.2", " 7.1.4"):
        vst3, lv2 = defaults[slot[f"VST3 Korvane Nimbrel{bed}"]], defaults[slot[f"LV2 Korvane Nimbrel{bed}"]]
        for c in channels:
            if vst3[c].dry > -100.0 or lv2[c].dry > -100.0:
                checks.near(lv2[c].dry, vst3[c].dry, 0.05, f"Korvane Nimbrel{bed}: LV2's dry click against the VST3's, channel {c + 1}")

    for label in labels[1:]:
        k = slot[label]
        copies_in_ardour = width == 12 and label == "LV2 Korvane Nimbrel"
        if copies_in_ardour:
            print(f"  note {label}: six copies in Ardour, which lost their saved state on reopening; "
                  f"dry click {cathedral[k][0].dry:.2f} dB (defaults {law(DEFAULT_WET):.2f}, preset {law(CATHEDRAL_WET):.2f})")
            continue
        for c in channels:
            if defaults[k][c].dry < -100.0:
                continue
            checks.near(cathedral[k][c].dry, law(CATHEDRAL_WET), 0.05, f"{label} reopened: dry click, channel {c + 1}")
            if defaults[k][c].tail > -80.0 and c < 2:
                slower = cathedral[k][c].fall - defaults[k][c].fall
                checks.expect(slower >= 7.0, f"{label} reopened: tail falls {-cathedral[k][c].fall:.1f} dB from 0.2 s to 1 s, "
                                             f"{slower:.1f} dB less than at the defaults, at least 7 dB")

    print(f"{width}-channel tracks: {checks.count} checks, {checks.failures} failed")
    return checks.failures


def table(width, first, spacing, defaults_path, labels):
    labels = ["reference"] + labels
    defaults = read_slots(defaults_path, first, spacing, len(labels))
    print_table(f"{width}-channel tracks with the plug-in for them ({defaults_path}):", labels, defaults)

    checks = Checks()
    channels = range(min(width, len(defaults[0])))   # a mono track feeds the stereo master's first channel
    for c in channels:
        checks.near(defaults[0][c].dry, db(CLICK), 0.05, f"reference click, channel {c + 1}")

    for k, label in enumerate(labels[1:], start=1):
        for c in channels:
            if width > 2 and c == LFE:
                checks.below(defaults[k][c].dry, -100.0, f"{label}: the LFE's dry")
                checks.below(defaults[k][c].tail, -100.0, f"{label}: the LFE's tail")
            else:
                checks.near(defaults[k][c].dry, law(DEFAULT_WET), 0.05, f"{label}: dry click, channel {c + 1}")
                checks.above(defaults[k][c].tail, -80.0, f"{label}: tail, channel {c + 1}")
                checks.near(defaults[k][c].dry, defaults[1][c].dry, 0.05, f"{label}: dry click against {labels[1]}'s, channel {c + 1}")

    print(f"{width}-channel tracks: {checks.count} checks, {checks.failures} failed")
    return checks.failures


def main(argv):
    if len(argv) >= 4 and argv[1] == "complete":
        try:
            return 0 if Export(argv[2]).frames == int(argv[3]) else 1
        except (ValueError, OSError, wave.Error, EOFError):
            return 1
    if len(argv) >= 7 and argv[1] == "table":
        return 1 if table(int(argv[2]), float(argv[3]), float(argv[4]), argv[5], argv[6:]) else 0
    if len(argv) >= 8 and argv[1] == "check":
        return 1 if check(int(argv[2]), float(argv[3]), float(argv[4]), argv[5], argv[6], argv[7:]) else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
