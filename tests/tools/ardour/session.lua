-- Drives Ardour 7's headless Lua session tool through one half of the host test:
--   ardour7-lua session.lua impulse FILE
--   ardour7-lua session.lua create DIR EFFECT_NAME RATE BLOCK PARAM VALUE CABINET_PARAM CABINET_VALUE
--   ardour7-lua session.lua reload DIR PARAM VALUE BLOCK
--   ardour7-lua session.lua plain DIR EFFECT_NAME RATE BLOCK
-- "impulse" writes a user impulse WAV file (an impulse with two strong echoes).
-- "create" makes a session with one track (Ardour's SinGen tone into the
-- plug-in), sets parameter PARAM, renders with the first built-in cabinet and
-- with a user impulse that is not there, chooses the user impulse through
-- CABINET_PARAM, saves, renders with the
-- plug-in active and deactivated and checks that the plug-in and the user
-- impulse changed the tone. "reload" opens the saved session in a new process,
-- checks that the parameters and the state chunk came back, and renders the
-- same audio again. "plain" saves a session with the plug-in on one track and
-- nothing else, which the editor test opens in Ardour's GUI.
io.stdout:setvbuf ("no")

local function fail (msg) print ("FAIL: " .. msg); os.exit (1) end
local function check (cond, msg) if not cond then fail (msg) end print ("ok: " .. msg) end

local RENDER_SECONDS = 2

-- Per-channel RMS and frame count of the 16-bit WAV the export preset writes.
local function wav_rms (path)
  local f = io.open (path, "rb") or fail ("cannot open " .. path)
  local data = f:read ("a"); f:close ()
  local channels = string.unpack ("<I2", data, 23)
  local pos = 13
  while pos < #data do
    local id, len = string.unpack ("<c4I4", data, pos)
    if id == "data" then
      local sums = {}
      for c = 1, channels do sums[c] = 0 end
      local frames = len // (2 * channels)
      local p = pos + 8
      for _ = 1, frames do
        for c = 1, channels do
          local s; s, p = string.unpack ("<i2", data, p)
          sums[c] = sums[c] + (s / 32768) ^ 2
        end
      end
      for c = 1, channels do sums[c] = frames > 0 and math.sqrt (sums[c] / frames) or 0 end
      return sums, frames
    end
    pos = pos + 8 + len + (len % 2)
  end
  fail ("no data chunk in " .. path)
end

-- The samples of one channel of a 16-bit WAV file.
local function wav_samples (path, channel)
  local f = io.open (path, "rb") or fail ("cannot open " .. path)
  local data = f:read ("a"); f:close ()
  local channels = string.unpack ("<I2", data, 23)
  local pos = 13
  while pos < #data do
    local id, len = string.unpack ("<c4I4", data, pos)
    if id == "data" then
      local samples = {}
      local frames = len // (2 * channels)
      for i = 1, frames do
        samples[i] = string.unpack ("<i2", data, pos + 8 + 2 * ((i - 1) * channels + channel - 1)) / 32768
      end
      return samples
    end
    pos = pos + 8 + len + (len % 2)
  end
  fail ("no data chunk in " .. path)
end

-- The tone's first eight harmonics in the last second of a render (channel
-- 1), whose amplitudes do not depend on where the tone's phase stood when the
-- render began.
local TONE_HZ = 220
local function harmonics (path, rate)
  local x = wav_samples (path, 1)
  local n = math.min (rate, #x)
  local first = #x - n
  local result = {}
  for k = 1, 8 do
    local w = 2 * math.pi * k * TONE_HZ / rate
    local re, im = 0, 0
    for i = 1, n do
      local v = x[first + i]
      re = re + v * math.cos (w * i)
      im = im + v * math.sin (w * i)
    end
    result[k] = math.sqrt (re * re + im * im) * 2 / n
  end
  return result
end

-- How far apart two renders' harmonics are, relative to the first's.
local function harmonic_distance (a, b, rate)
  local x, y = harmonics (a, rate), harmonics (b, rate)
  local diff, size = 0, 0
  for k = 1, #x do
    diff = diff + (x[k] - y[k]) ^ 2
    size = size + x[k] ^ 2
  end
  return size > 0 and math.sqrt (diff / size) or 0
end

-- A mono 16-bit WAV at 48 kHz: a click and two echoes, nothing like a cabinet.
local function write_impulse (path)
  local taps = { [1] = 0.9, [101] = -0.8, [231] = 0.6 }
  local n = 4800
  local parts = {}
  for i = 1, n do parts[i] = string.pack ("<i2", math.floor ((taps[i] or 0) * 32767)) end
  local body = table.concat (parts)
  local header = "RIFF" .. string.pack ("<I4", 36 + #body) .. "WAVE" .. "fmt " ..
                 string.pack ("<I4I2I2I4I4I2I2", 16, 1, 1, 48000, 96000, 2, 16) .. "data" .. string.pack ("<I4", #body)
  local f = io.open (path, "wb") or fail ("cannot write " .. path)
  f:write (header, body); f:close ()
end

local function state_chunk (session_file)
  local f = io.open (session_file, "rb")
  if not f then return nil end
  local text = f:read ("a"); f:close ()
  return text:match ("<chunk[^>]*>([^<]*)</chunk>")
end

-- Renders the master bus to DIR/NAME.wav. A new export object per render:
-- Ardour 7.3 writes an empty file when one is run twice.
local function render (dir, name)
  local frames = RENDER_SECONDS * Session:nominal_sample_rate ()
  local e = Session:simple_export ()
  check (e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "export preset WAV at session rate")
  e:set_folder (dir)
  e:set_name (name)
  e:set_range (0, frames)
  check (e:check_outputs (), "master bus has outputs")
  check (e:run_export (), "render " .. name)
  local rms, n = wav_rms (dir .. "/" .. name .. ".wav")
  print (string.format ("  %s.wav: %d frames, rms %.5f %.5f", name, n, rms[1], rms[2]))
  check (n == frames, name .. " has every frame")
  return rms
end

local function start_engine (block)
  local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
  check (backend, "dummy audio backend")
  check (backend:set_buffer_size (block) == 0, "period of " .. block .. " samples")
  -- Every one of the plug-in's parameters is automatable, not only the first 512.
  ARDOUR.config ():set_limit_n_automatables (0)
end

local mode, dir = arg[1], arg[2]
if mode == "impulse" then
  write_impulse (dir)
  print ("IMPULSE")
elseif mode == "create" then
  local name, rate, block = arg[3], tonumber (arg[4]), tonumber (arg[5])
  local param, value = tonumber (arg[6]), tonumber (arg[7])
  local cabinet, impulse = tonumber (arg[8]), tonumber (arg[9])
  start_engine (block)
  check (create_session (dir .. "/sess", "sess", rate), "session at " .. rate .. " Hz")
  local track = Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, true):front ()
  local tone = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
  check (not tone:isnil (), "tone generator")
  track:add_processor_by_index (tone, 0, nil, true)
  ARDOUR.LuaAPI.set_processor_param (tone, 0, 220)
  ARDOUR.LuaAPI.set_processor_param (tone, 1, -12)
  local plugin = ARDOUR.LuaAPI.new_plugin (Session, name, ARDOUR.PluginType.LXVST, "")
  check (not plugin:isnil (), "plug-in '" .. name .. "' instantiated")
  check (track:add_processor_by_index (plugin, 1, nil, true) == 0, "plug-in inserted on the track")
  local p = plugin:to_insert ():plugin (0)
  print (string.format ("  %s by %s, %d parameters", p:name (), p:maker (), p:parameter_count ()))
  check (ARDOUR.LuaAPI.set_processor_param (plugin, param, value), "parameter " .. param .. " set")
  local now = ARDOUR.LuaAPI.get_processor_param (plugin, param, true)
  check (math.abs (now - value) < 1e-6, string.format ("parameter %d reads %g", param, now))
  -- The first built-in cabinet, then the user impulse; each choice is in
  -- place once the plug-in is prepared again.
  check (ARDOUR.LuaAPI.set_processor_param (plugin, cabinet, 0), "the built-in cabinet chosen")
  plugin:deactivate (); plugin:activate ()
  render (dir, "builtin")
  -- A value past the user impulse list: the channel has no impulse to play,
  -- which is what a user impulse that fails to load sounds like.
  check (ARDOUR.LuaAPI.set_processor_param (plugin, cabinet, impulse + 0.005), "a missing user impulse chosen")
  plugin:deactivate (); plugin:activate ()
  render (dir, "missing")
  check (ARDOUR.LuaAPI.set_processor_param (plugin, cabinet, impulse), "the user impulse chosen")
  plugin:deactivate (); plugin:activate ()
  Session:save_state ("", false, false, false, false, false)
  check (state_chunk (dir .. "/sess/sess.ardour") ~= nil, "the session holds the plug-in's state chunk")
  local wet = render (dir, "active")
  local change = harmonic_distance (dir .. "/active.wav", dir .. "/builtin.wav", rate)
  print (string.format ("  user impulse against the built-in cabinet: harmonics %.1f %% apart", 100 * change))
  local loaded = harmonic_distance (dir .. "/active.wav", dir .. "/missing.wav", rate)
  print (string.format ("  user impulse against none: harmonics %.1f %% apart", 100 * loaded))
  check (change > 0.05 and loaded > 0.05, "the user impulse is loaded and changes the sound")
  check (wet[1] > 1e-4 and wet[2] > 1e-4, "the render is not silent")
  plugin:deactivate ()
  local dry = render (dir, "deactivated")
  plugin:activate ()
  local effect = math.max (math.abs (wet[1] / dry[1] - 1), math.abs (wet[2] / dry[2] - 1))
  print (string.format ("  active/deactivated rms ratio %.4f %.4f", wet[1] / dry[1], wet[2] / dry[2]))
  check (effect > 0.01, "the plug-in changes the signal")
  p = nil; plugin = nil; tone = nil; track = nil
  collectgarbage ()
  print ("CREATED")
elseif mode == "reload" then
  local param, value, block = tonumber (arg[3]), tonumber (arg[4]), tonumber (arg[5])
  local cabinet, impulse = tonumber (arg[6]), tonumber (arg[7])
  local saved = state_chunk (dir .. "/sess/sess.ardour")
  start_engine (block)
  check (load_session (dir .. "/sess", "sess"), "session reloaded")
  local route = Session:route_by_name ("T")
  check (not route:isnil (), "track is back")
  local plugin = route:nth_plugin (1)
  check (not plugin:isnil () and plugin:to_insert ():type () == ARDOUR.PluginType.LXVST, "plug-in is back")
  local now = ARDOUR.LuaAPI.get_processor_param (plugin, param, true)
  check (math.abs (now - value) < 1e-6, string.format ("parameter %d came back as %g", param, now))
  now = ARDOUR.LuaAPI.get_processor_param (plugin, cabinet, true)
  check (math.abs (now - impulse) < 1e-6, string.format ("the cabinet value came back as %g", now))
  Session:save_state ("resaved", false, false, false, false, false)
  check (state_chunk (dir .. "/sess/resaved.ardour") == saved, "the state chunk saved again is the same")
  local before = wav_rms (dir .. "/active.wav")
  local again = render (dir, "reloaded")
  check (math.abs (again[1] / before[1] - 1) < 0.02 and math.abs (again[2] / before[2] - 1) < 0.02,
         "the reloaded session sounds as before")
  local rate = Session:nominal_sample_rate ()
  local drift = harmonic_distance (dir .. "/active.wav", dir .. "/reloaded.wav", rate)
  local other = harmonic_distance (dir .. "/builtin.wav", dir .. "/reloaded.wav", rate)
  print (string.format ("  reloaded against the saved render: harmonics %.3f %% apart (%.1f %% from the built-in one)",
                        100 * drift, 100 * other))
  check (drift < 0.01 and other > 0.05, "the reloaded session plays the same user impulse")
  plugin = nil; route = nil
  collectgarbage ()
  print ("RELOADED")
elseif mode == "plain" then
  -- A session with the plug-in on track "T" and nothing else, for the GUI.
  local name, rate, block = arg[3], tonumber (arg[4]), tonumber (arg[5])
  start_engine (block)
  check (create_session (dir .. "/sess", "sess", rate), "session at " .. rate .. " Hz")
  local track = Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order,
                                          ARDOUR.TrackMode.Normal, true):front ()
  local plugin = ARDOUR.LuaAPI.new_plugin (Session, name, ARDOUR.PluginType.LXVST, "")
  check (not plugin:isnil (), "plug-in '" .. name .. "' instantiated")
  check (track:add_processor_by_index (plugin, 0, nil, true) == 0, "plug-in inserted on the track")
  Session:save_state ("", false, false, false, false, false)
  plugin = nil; track = nil
  collectgarbage ()
  print ("CREATED")
else
  fail ("usage: session.lua impulse|create|reload|plain DIR ...")
end
