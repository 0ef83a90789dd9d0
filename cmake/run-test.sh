#!/bin/sh
# Runs one test executable with a home, XDG folders and temporary folder of its own, emptied before each run, so
# that nothing the tests or the libraries they load write (documents, user folders, third-party plug-in
# settings, caches) reaches the user's home, and no earlier run's files meet this one.
#   run-test.sh <home folder> <temporary folder> <executable> [arguments...]
set -e
home=$1
tmp=$2
shift 2
for folder in "$home" "$tmp"; do
  case $folder in /?*) ;; *) echo "run-test.sh: '$folder' is not an absolute folder" >&2 && exit 2 ;; esac
done
rm -rf "$home" "$tmp"
mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$tmp"
HOME=$home
XDG_CONFIG_HOME=$home/.config
XDG_DATA_HOME=$home/.local/share
XDG_STATE_HOME=$home/.local/state
XDG_CACHE_HOME=$home/.cache
TMPDIR=$tmp
TEST_TMPDIR=$tmp/
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME TMPDIR TEST_TMPDIR
# The user's own document folder setting would lead out of the private home.
unset XDG_DOCUMENTS_DIR
# g++ 12's sanitizer runtime takes a dynamic thread-local block that starts 16 bytes into a page for one laid out
# as glibc laid it out before 2.25, and reads its bounds from the 16 bytes before it: there lies the allocator's
# own header. The leak check at exit then scans that range and dies ("Tracer caught signal 11"). gnutls, which
# the plug-ins load, makes such a block on the main thread in its exit handler, which lands there by chance.
# Without the interception the blocks are still heap blocks, scanned as such.
case ":${ASAN_OPTIONS:-}:" in
*:intercept_tls_get_addr=*) ;;
*) ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0 && export ASAN_OPTIONS ;;
esac
# A test executable still running after TESSIK_TEST_TIMEOUT seconds (default 480, within ctest's 600) hangs: its
# threads' stacks are printed (with gdb, where installed) and it is ended, so that its report says where it stood.
limit=${TESSIK_TEST_TIMEOUT:-480}
run() {
  "$@" &
  child=$!
  (
    waited=0
    while [ "$waited" -lt "$limit" ] && kill -0 "$child" 2>/dev/null; do
      sleep 1 </dev/null >/dev/null 2>&1
      waited=$((waited + 1))
    done
    if kill -0 "$child" 2>/dev/null; then
      echo "run-test.sh: $1 still runs after $limit s; its threads:" >&2
      if command -v gdb >/dev/null; then
        gdb -p "$child" -batch -ex "thread apply all bt 30" </dev/null 2>&1 | grep -E '^(Thread|#)' >&2
      else
        echo "run-test.sh: (gdb is not installed)" >&2
      fi
      kill -KILL "$child" 2>/dev/null
    fi
  ) &
  watchdog=$!
  status=0
  wait "$child" || status=$?
  kill "$watchdog" 2>/dev/null || true
  wait "$watchdog" 2>/dev/null || true
  return $status
}

# TESSIK_TEST_DISPLAY=own: the executable gets an X server of its own, so that x11 test executables can run side by
# side without meeting each other's windows, focus and grabs. The server picks a free display and writes its
# number once it accepts clients; it does not reset when a test case's last connection closes, so the next case
# can connect at once.
if [ "${TESSIK_TEST_DISPLAY:-}" = own ]; then
  server_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$server_dir/display" 2>"$server_dir/log" &
  server=$!
  waited=0
  while [ ! -s "$server_dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$waited" -ge 600 ]; then
      echo "run-test.sh: Xvfb did not start:" >&2
      cat "$server_dir/log" >&2
      kill "$server" 2>/dev/null || true
      rm -rf "$server_dir"
      exit 2
    fi
    sleep 0.05
    waited=$((waited + 1))
  done
  DISPLAY=:$(cat "$server_dir/display")
  export DISPLAY
  status=0
  run "$@" || status=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$server_dir"
  exit $status
fi
run "$@"
