# Run as a script (cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake) before the
# application's library is built. It enforces what include paths alone
# cannot: xcb's and Xlib's headers sit in /usr/include, where every target
# finds them.
#
# - src/platform includes nothing from src/monitor, src/ui or src/app: the
#   layers above use the platform, never the other way round.
# - Only the platform backends (src/platform/x11, dbus, wayland) include the
#   headers of the display server, the session bus or the screen cast.

set(backend_dirs "^platform/(x11|dbus|wayland)/")
set(upper_layers "^[ \t]*#[ \t]*include[ \t]*[<\"](monitor|ui|app)/")
set(system_apis "^[ \t]*#[ \t]*include[ \t]*<(xcb/|X11/|QDBus|QtDBus/|dbus/|wayland-|pipewire/|spa/)")

file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        if(name MATCHES "^platform/" AND line MATCHES "${upper_layers}")
            string(APPEND faults "\n  src/${name}: ${line} (the platform layer uses no layer above it)")
        endif()
        if(NOT name MATCHES "${backend_dirs}" AND line MATCHES "${system_apis}")
            string(APPEND faults "\n  src/${name}: ${line} (only src/platform/x11, dbus and wayland may)")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes across the layers:${faults}")
endif()
