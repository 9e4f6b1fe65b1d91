# Sourced by ./run and ./test: installs the missing Debian packages (idempotent)
# and configures the build folder.
tesmar_install_packages() {
    local root list missing=()
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    mapfile -t list < <(grep -v '^#' "$root/scripts/packages.txt" | grep -v '^$')
    for pkg in "${list[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

tesmar_configure() {
    local build_dir="$1" type="$2"
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
}
