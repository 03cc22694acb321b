#!/usr/bin/env bash
# Packages a browser build for serving and reports what a player downloads.
#   bash scripts/web_sizes.sh [BUILD_DIR ...]      (default: build/web, and build/web-os if built)
# For each build folder it stages the files a page needs in BUILD_DIR/site/ (the page, the
# programs and their packages, any music beside them; never the build tree's own files),
# writes precompressed .gz (gzip -9) and .br (brotli -q 11) siblings that tarvoline-server
# picks by Accept-Encoding, and prints each file raw, gzip and brotli, the first load (what the
# game's page fetches before its first frame, as served), the music beside the page and any
# packed into the package apart, and
# which files of assets/ and shaders/ the package left out. The report also lands in
# BUILD_DIR/site/sizes.txt. Exits 1 when a build folder lacks the game or music that is not
# .ogg was packed (the browser build has no other decoder).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v brotli >/dev/null || { echo "web_sizes: brotli is missing (apt-get install brotli)" >&2; exit 1; }

dirs=("$@")
if [ ${#dirs[@]} -eq 0 ]; then
  dirs=(build/web)
  [ -e build/web-os/tarvoline.wasm ] && dirs+=(build/web-os)
fi

# Stages build/site: the page's own files at the top, and folders of media if the build has any.
stage() {
  local build="$1" site="$1/site"
  mkdir -p "$site"
  find "$build" -maxdepth 1 -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' \
      -o -name '*.data' -o -name '*.css' -o -name '*.png' -o -name '*.ico' -o -name '*.svg' \) \
      -exec cp -p {} "$site/" \;
  for media in music assets; do
    if [ -d "$build/$media" ]; then
      mkdir -p "$site/$media"
      cp -pR "$build/$media/." "$site/$media/"
    fi
  done
  # What the build no longer makes goes from the site too (with its compressed forms).
  find "$site" -type f ! -name '*.gz' ! -name '*.br' ! -name sizes.txt | while read -r f; do
    rel="${f#"$site"/}"
    [ -e "$build/$rel" ] || rm -f "$f" "$f.gz" "$f.br"
  done
}

# Writes FILE.gz and FILE.br when missing or older than FILE.
compress() {
  local f="$1"
  if [ ! -e "$f.gz" ] || [ "$f" -nt "$f.gz" ]; then gzip -9 -n -c "$f" >"$f.gz.tmp" && mv "$f.gz.tmp" "$f.gz"; fi
  if [ ! -e "$f.br" ] || [ "$f" -nt "$f.br" ]; then brotli -q 11 -f -o "$f.br.tmp" "$f" && mv "$f.br.tmp" "$f.br"; fi
}

status=0
for build in "${dirs[@]}"; do
  if [ ! -e "$build/tarvoline.wasm" ] || [ ! -e "$build/tarvoline.data" ]; then
    echo "web_sizes: $build holds no browser build (cmake --build --preset web first)" >&2
    status=1
    continue
  fi
  stage "$build"
  find "$build/site" -type f ! -name '*.gz' ! -name '*.br' ! -name sizes.txt -print0 |
    while IFS= read -r -d '' f; do compress "$f"; done
  python3 - "$build" <<'EOF' | tee "$build/site/sizes.txt" || status=1
import gzip, json, os, re, subprocess, sys

build = sys.argv[1]
site = os.path.join(build, "site")
MB = 1e6

def size(p):
    return os.path.getsize(p) if os.path.exists(p) else 0

def forms(p):
    return size(p), size(p + ".gz"), size(p + ".br")

def brotli_bytes(data):
    return len(subprocess.run(["brotli", "-q", "11", "-c"], input=data, capture_output=True,
                              check=True).stdout)

flags = open(os.path.join(build, "CMakeCache.txt")).read() if os.path.exists(
    os.path.join(build, "CMakeCache.txt")) else ""
opt = re.search(r"CMAKE_CXX_FLAGS_RELEASE:\w+=(-O\w+)", flags)
print(f"== {build} ({opt.group(1) if opt else '?'})")
print(f"{'file':34} {'raw':>12} {'gzip':>12} {'brotli':>12}")
files = sorted(os.path.relpath(os.path.join(r, n), site) for r, _, ns in os.walk(site) for n in ns
               if not n.endswith((".gz", ".br")) and n != "sizes.txt")
for f in files:
    raw, gz, br = forms(os.path.join(site, f))
    print(f"{f:34} {raw:12,} {gz:12,} {br:12,}")

# The first load: the page, its script, the game's script, program and package.
first = ["index.html", "query.js", "tarvoline.js", "tarvoline.wasm", "tarvoline.data"]
first = [f for f in first if os.path.exists(os.path.join(site, f))]
tot = [sum(forms(os.path.join(site, f))[i] for f in first) for i in range(3)]
served = sum(min(x for x in forms(os.path.join(site, f)) if x) for f in first)
print(f"{'first load (' + ', '.join(first) + ')':34}")
print(f"{'  total':34} {tot[0]:12,} {tot[1]:12,} {tot[2]:12,}")
print(f"  as served to a browser taking br: {served / MB:.2f} MB "
      f"({'within' if served <= 5 * MB else 'over'} the 5 MB goal)")

# The music beside the page, downloaded after the first frame.
beside = [f for f in files if f.startswith("music/")]
tracks = [sum(forms(os.path.join(site, f))[i] for f in beside) for i in range(3)]
print(f"{'music beside the page (' + str(len(beside)) + ' tracks)':34} "
      f"{tracks[0]:12,} {tracks[1]:12,} {tracks[2]:12,}")

# What the package holds: its file list is in the game's script.
js = open(os.path.join(build, "tarvoline.js"), encoding="utf-8", errors="replace").read()
m = re.search(r'loadPackage\((\{"files":.*?\]\s*,\s*"remote_package_size":\s*\d+[^}]*\})\)', js)
if not m:
    print("package: file list not found in tarvoline.js")
    sys.exit(1)
packed = json.loads(m.group(1))["files"]
data = open(os.path.join(build, "tarvoline.data"), "rb").read()
music = [f for f in packed if f["filename"].startswith("/assets/music/")]
not_ogg = [f["filename"] for f in music if not f["filename"].endswith(".ogg")]
music_bytes = b"".join(data[f["start"]:f["end"]] for f in music)
rest = b"".join(data[f["start"]:f["end"]] for f in packed if f not in music)
print(f"music in the package: {len(music)} tracks, {len(music_bytes):,} raw, "
      f"{len(gzip.compress(music_bytes, 9)):,} gzip, {brotli_bytes(music_bytes):,} brotli")
others = [f for f in first if f != "tarvoline.data"]
others_br = sum(min(x for x in forms(os.path.join(site, f)) if x) for f in others)
rest_br = brotli_bytes(rest)
print(f"first load without the music (package rebuilt without it, brotli): "
      f"{(others_br + rest_br) / MB:.2f} MB (package {len(rest):,} raw, {rest_br:,} brotli)")

# What of assets/ and shaders/ the package left out.
names = {f["filename"] for f in packed}
skipped = []
for top in ("assets", "shaders"):
    for r, _, ns in os.walk(top):
        for n in ns:
            p = "/" + os.path.join(r, n)
            if p not in names:
                skipped.append(p[1:])
print("left out of the package: " + (", ".join(sorted(skipped)) if skipped else "nothing"))
if not_ogg:
    print("music the browser cannot decode was packed: " + ", ".join(not_ogg))
    sys.exit(1)
print()
EOF
done
exit $status
