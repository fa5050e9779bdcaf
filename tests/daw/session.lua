-- The DAW check's session, run by ardour7-lua (see ardour-check.sh).
--   create DIR NAME WIDTH FIRST SPACING LENGTH PLUGINS...
--       a session of WIDTH-channel tracks, LENGTH seconds long: a reference track without
--       a plug-in, then one track per plug-in; slot k clicks at FIRST + SPACING * k seconds
--   preset DIR NAME
--       reopens it, chooses "Cathedral Space" in every plug-in as a user would, and saves
-- Each PLUGINS entry is FORMAT|ID|LABEL (VST3 or LV2, the name or URI Ardour knows it by).

local mode, dir, name = arg[1], arg[2], arg[3]
local kRate = 48000
local kCathedral = 4   -- the preset's index in the "Preset" choice, and its name below
local kCathedralName = "Cathedral Space"

local function fail (message)
	print ("session.lua: " .. message)
	os.exit (1)
end

local function split (entry)
	local format, id, label = entry:match ("^([^|]+)|([^|]+)|(.+)$")
	if not format then fail ("bad plug-in entry " .. entry) end
	return format, id, label
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if mode == "create" then
	local width, first, spacing, length = tonumber (arg[4]), tonumber (arg[5]), tonumber (arg[6]), tonumber (arg[7])
	local plugins = {}
	for i = 8, #arg do plugins[#plugins + 1] = arg[i] end

	local s = create_session (dir, name, kRate)
	if not s then fail ("cannot create " .. dir) end

	-- Every VST3 plug-in must come from the scratch home, never from an installed copy.
	local home = os.getenv ("HOME") .. "/.vst3/"
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType.VST3 and p.name:find ("Korvane", 1, true) and p.path:sub (1, #home) ~= home then
			fail ("VST3 plug-in found outside the scratch home: " .. p.path)
		end
	end

	-- A master as wide as the tracks and no panning anywhere, so each channel reads on its own.
	for _ = 3, width do
		s:master_out ():input ():add_port ("", nil, ARDOUR.DataType ("audio"))
		s:master_out ():output ():add_port ("", nil, ARDOUR.DataType ("audio"))
	end
	s:master_out ():panner_shell ():set_bypassed (true)

	local slots = { "none|-|reference" }
	for _, p in ipairs (plugins) do slots[#slots + 1] = p end

	for k, entry in ipairs (slots) do
		local format, id, label = split (entry)
		local tracks = s:new_audio_track (width, width, nil, 1, label, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
		local t = tracks:front ()
		-- As tracks made in Ardour's window are (its strict-io preference is on by default).
		t:set_strict_io (true)
		t:input ():disconnect_all (nil)
		t:panner_shell ():set_bypassed (true)

		local click = ARDOUR.LuaAPI.new_luaproc (s, "Korvane Test Click")
		if click:isnil () then fail ("no click generator") end
		t:add_processor_by_index (click, 0, nil, true)
		ARDOUR.LuaAPI.set_processor_param (click, 0, first + spacing * (k - 1))
		ARDOUR.LuaAPI.set_processor_param (click, 1, (1 << width) - 1)

		if format ~= "none" then
			local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
			local proc = ARDOUR.LuaAPI.new_plugin (s, id, kind, "")
			if proc:isnil () then fail ("cannot load " .. format .. " " .. id) end
			if not t:add_processor_by_index (proc, 1, nil, true) then fail ("cannot insert " .. label) end
			local pi = proc:to_insert ()
			print (string.format ("slot %d: %s, %d instance(s) of %d in / %d out, %d in / %d out on the track",
				k - 1, label, pi:get_count (), pi:natural_input_streams ():n_audio (),
				pi:natural_output_streams ():n_audio (), pi:input_streams ():n_audio (), pi:output_streams ():n_audio ()))
		end
	end

	-- ardour7-export renders the session range; a range marker is the only one Lua can add,
	-- and the check script turns it into the session range.
	s:locations ():add_range (Temporal.timepos_t (0), Temporal.timepos_t (math.floor (length * kRate)))
	s:save_state ("", false, false, false, false, false)
	close_session ()

elseif mode == "preset" then
	local s = load_session (dir, name)
	if not s then fail ("cannot open " .. dir) end

	for t in s:get_tracks ():iter () do
		local proc = t:nth_plugin (1)
		if not proc:isnil () then
			local pi = proc:to_insert ()
			local plugin = pi:plugin (0)
			if pi:type () == ARDOUR.PluginType.LV2 then
				-- The preset menu: every copy of the plug-in loads it.
				local record = plugin:preset_by_label (kCathedralName)
				if not record then fail (t:name () .. " lists no preset \"" .. kCathedralName .. "\"") end
				for i = 0, pi:get_count () - 1 do
					if not pi:plugin (i):load_preset (record) then fail (t:name () .. " cannot load the preset") end
				end
			else
				-- VST3 has no factory programs: the plug-in's own Preset parameter chooses it.
				local ok, index = false, -1
				for i = 0, plugin:parameter_count () - 1 do
					if plugin:parameter_label (i) == "Preset" then index = i end
				end
				if index < 0 then fail (t:name () .. " has no Preset parameter") end
				ARDOUR.LuaAPI.set_processor_param (proc, index, kCathedral / 5)
			end
		end
	end

	-- The plug-ins write a chosen preset's values on their message thread. Lua hears none of an
	-- LV2's own writes, so there is nothing to wait for: the exports check the values instead.
	ARDOUR.LuaAPI.usleep (500000)
	s:save_state ("", false, false, false, false, false)
	close_session ()
else
	fail ("unknown mode " .. tostring (mode))
end
