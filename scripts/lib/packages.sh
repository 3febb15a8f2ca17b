# Debian packages the project needs, and a helper that installs the missing ones.
# Sourced by the scripts.

TARNWICK_BUILD_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    qt6-multimedia-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libsndfile1-dev libpulse-dev
    libxcb1-dev libxcb-shm0-dev libxcb-damage0-dev libx11-dev libxss-dev libxext-dev
    libpipewire-0.3-dev libwayland-dev wayland-protocols qt6-base-private-dev qt6-wayland
    fonts-dejavu-core
)

TARNWICK_TEST_PACKAGES=(
    libbenchmark-dev
    xvfb xauth xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-utils
    openbox xdotool wmctrl xcompmgr picom
    pulseaudio pulseaudio-utils sox libsox-fmt-mp3
    dbus-daemon xssproxy
    at-spi2-core python3-pyatspi imagemagick
    desktop-file-utils appstream
    libfaketime
    sway swayidle grim pipewire wireplumber xdg-desktop-portal xdg-desktop-portal-wlr dbus-bin
)

# What the scripts that render windows into pictures (make-help-image,
# screenshots) run them on: an X server, a session bus, a sound server.
TARNWICK_RENDER_PACKAGES=(xvfb dbus-daemon pulseaudio pulseaudio-utils)

# tarnwick_install_packages PACKAGE...: installs whatever of the list is not installed yet.
tarnwick_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
