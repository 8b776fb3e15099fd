# Sourced by the Ardour tests: a private Ardour home in $work, the plug-in
# ($plugin) copied into $work/vst and indexed by Ardour's scanner, and the FPU
# features Ardour may use. Sets HOME, VANDREL_DATA_ROOT, LXVST_PATH,
# ARDOUR_FPU_FLAGS and copy (the indexed library).
export HOME=$work/home                  # Ardour's settings and plug-in cache stay private
export VANDREL_DATA_ROOT=$work/data
mkdir -p "$HOME/.config/ardour7" "$work/vst" "$work/run"
cp "$plugin" "$work/vst/"
copy="$work/vst/$(basename "$plugin")"
# Ardour treats a cache entry as stale when the library is newer than it to the
# second; date the copy back so the entry the scanner writes is used.
touch -d '-1 minute' "$copy"

# ardour7-lua reads only Ardour's plug-in cache: index the plug-in with Ardour's
# own scanner first (it exits 0 even when it rejects a file).
scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$copy" 2>&1 || true)
echo "$scan" | grep -q "Found Plugin" || { echo "FAIL: Ardour's scanner rejected the plug-in:"; echo "$scan"; exit 1; }
export LXVST_PATH=$work/vst

# Ardour's AVX-512 routines corrupt its heap now and then: allow it only up to AVX/FMA.
flags=$((0x1 | 0x2 | 0x4 | 0x8))
grep -qw avx /proc/cpuinfo && flags=$((flags | 0x10))
grep -qw fma /proc/cpuinfo && flags=$((flags | 0x40))
export ARDOUR_FPU_FLAGS=$flags
