# Sourced by the test scripts. free_display FIRST LAST prints ":N" for the first display number
# in that range that is free: neither its files nor its abstract socket exist (a server in
# another file-system root, a container, is seen only by its abstract socket, which X clients
# try first). Prints nothing when none is free.
free_display() {
  local n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ] &&
      ! grep -q "@/tmp/.X11-unix/X${n}\$" /proc/net/unix 2>/dev/null; then
      echo ":$n"
      return
    fi
  done
}
