#!/usr/bin/env bash
# Plays road.txt in the client's window under a virtual X display, against
# the update server and the development world on loopback ports of their
# own, from an empty data folder; then checks that the servers received
# every request requests.txt names. The client checks each stage by the
# scene graph as it goes and exits non-zero at the first that does not hold.
#   window_road.sh CLIENT DEV_WORLD UPDATE_SERVER ROAD REQUESTS ITEMS_XML OUT_FOLDER
set -euo pipefail
client=$1 world=$2 updates=$3 road=$4 expected=$5 items=$6 out=$7

rm -rf "$out"
mkdir -p "$out/shots" "$out/data"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Xvfb picks a free display and writes its number once it is ready.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1400x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=("$!")
read -r -t 30 -u "$display_fd" display
export DISPLAY=":$display" XDG_DATA_HOME="$out/data" SDL_AUDIODRIVER=dummy

world_port=$(free_port) edge_port=$(free_port) update_port=$(free_port)
"$updates" --port "$update_port" >"$out/update-server.log" 2>&1 &
pids+=("$!")
"$world" --items "$items" --data "$out/data/devworld" --world-port "$world_port" --edge-port "$edge_port" \
  --request-log "$out/requests.log" >"$out/dev-world.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$world_port") 2>/dev/null && (exec 3<>"/dev/tcp/127.0.0.1/$update_port") 2>/dev/null; then
    break
  fi
  sleep 0.1
done

status=0
# With a phone's notch and home-indicator insets, as the gallery draws them:
# the road must hold where the screen is shorter than the window.
CLIENT_DEVELOPMENT_RUN=1 "$client" --world="127.0.0.1:$world_port" --update="http://127.0.0.1:$update_port/patch/" \
  --ranking="http://127.0.0.1:$update_port" --safe-area=0,34,0,44 --road="$road" --road-shots="$out/shots" >"$out/client.log" 2>&1 || status=$?
grep -E "road: (line|Failed)|Failed to" "$out/client.log" | tail -n 20 || true
if ((status != 0)); then
  echo "window road: the client stopped with status $status; see $out/client.log and $out/shots/failed.png"
  exit 1
fi

missing=0
while read -r server name; do
  [[ -z $server || $server == \#* ]] && continue
  if ! grep -qx "$server $name" "$out/requests.log"; then
    echo "window road: the $server server never received $name"
    missing=1
  fi
done <"$expected"
exit "$missing"
