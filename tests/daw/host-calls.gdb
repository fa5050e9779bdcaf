# What Ardour asks of the plug-ins and hands them, printed from the plug-in binaries'
# symbols, so no build of the plug-in records anything: ardour-check.sh runs one export
# of each session under gdb with this file when KVNB_DAW_TRACE is set. The VST3 bus calls
# all, then the first 32 blocks of any instance; the LV2 port connections and runs of the
# first 48 runs. Arguments are read from the x86-64 calling convention's registers.
set pagination off
set breakpoint pending on
set $blocks = 0
set $runs = 0

break juce::JuceVST3Component::activateBus
commands
silent
printf "vst3 activateBus media %d, direction %d, bus %d, state %d\n", $esi, $edx, $ecx, $r8d
continue
end

break juce::JuceVST3Component::setBusArrangements
commands
silent
printf "vst3 setBusArrangements inputs %d: %#llx, outputs %d: %#llx\n", $edx, *(unsigned long long*)$rsi, $r8d, *(unsigned long long*)$rcx
continue
end

break juce::JuceVST3Component::setActive
commands
silent
printf "vst3 setActive %d\n", $esi
continue
end

break juce::JuceVST3Component::process
commands
silent
set $blocks = $blocks + 1
if $blocks > 32
disable 4 5
end
printf "vst3 process %d samples, %d input bus(es) of %d channels, %d output bus(es) of %d channels\n", *(int*)($rsi+8), *(int*)($rsi+12), **(int**)($rsi+24), *(int*)($rsi+16), **(int**)($rsi+32)
continue
end

break KorvaneNimbrelProcessor::processBlock
commands
silent
printf "  processBlock gets %d channels\n", *(int*)$rsi
continue
end

break lv2_descriptor::{lambda(void*, unsigned int, void*)#2}::_FUN
commands
silent
if $rdx != 0
printf "lv2 connect_port %d to %p\n", $esi, $rdx
end
continue
end

break juce::lv2_client::LV2PluginInstance::run(unsigned int)
commands
silent
set $runs = $runs + 1
if $runs > 48
disable 6 7
end
printf "lv2 run %d samples\n", $esi
continue
end

run
quit
