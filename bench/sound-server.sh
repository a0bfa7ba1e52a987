# Sourced by the benchmarks: a PulseAudio sound server of their own with one null sink
# (no sound hardware needed), in a folder of its own, on a socket there.
#
#   start_sound_server FOLDER   sets SOUND_SERVER (the address for PULSE_SERVER) and
#                               SOUND_SERVER_PID; the caller kills that process at the end
#   sound_streams               the number of playback streams open on it now

start_sound_server() {
  local dir="$1"
  mkdir -p "$dir"
  SOUND_SERVER="unix:$dir/native"
  env -u DISPLAY HOME="$dir" PULSE_RUNTIME_PATH="$dir/run" PULSE_STATE_PATH="$dir/state" \
    XDG_CONFIG_HOME="$dir/config" \
    pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
    --log-target=stderr -L "module-null-sink sink_name=bench_null rate=44100 channels=2" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    >"$dir/pulseaudio.out" 2>&1 &
  SOUND_SERVER_PID=$!
  local i
  for ((i = 0; i < 200; i++)); do
    PULSE_SERVER="$SOUND_SERVER" pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the sound server did not start:" >&2
  cat "$dir/pulseaudio.out" >&2
  return 1
}

sound_streams() { PULSE_SERVER="$SOUND_SERVER" pactl list short sink-inputs | wc -l; }
