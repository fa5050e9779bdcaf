ardour {
	["type"]    = "dsp",
	name        = "Korvane Test Click",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "Korvane",
	description = [[One click of a set level on the chosen channels at a transport position; the DAW check's signal, with no audio file to import]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Click time", min = 0, max = 3600, default = 1, unit = "secs" },
		{ ["type"] = "input", name = "Channels", min = 0, max = 4095, default = 3, integer = true },
		{ ["type"] = "input", name = "Level", min = 0, max = 1, default = 0.5 },
	}
end

local rate = 48000

function dsp_init (r)
	rate = r
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		ARDOUR.DSP.memset (outs[c], 0, n_samples)
	end

	if not Session:transport_rolling () then return end

	local ctrl = CtrlPorts:array ()
	local at = math.floor (ctrl[1] * rate + 0.5)
	local pos = Session:transport_sample ()
	if at < pos or at >= pos + n_samples then return end

	local mask = math.floor (ctrl[2] + 0.5)
	for c = 1, #outs do
		if ((mask >> (c - 1)) & 1) == 1 then
			outs[c]:array ()[at - pos + 1] = ctrl[3]
		end
	end
end
