#!/usr/bin/env bash
# Runs a command on a machine with USB serial adapters plugged in that are not
# there. In a mount namespace of the command's own, sysfs and the udev
# database show each adapter as the kernel and udev show a real one, so port
# enumeration (libudev, or sysfs alone) lists it with its texts and ids; its
# /dev node and its /dev/serial/by-id/ name open the device given, such as a
# pseudo-terminal. The machine's own serial ports are hidden, and the lock
# files of ports opened in there stay in there. Needs root.
#
#   fakeusbadapter.sh ADAPTER... [--] COMMAND [ARGUMENT...]
#   fakeusbadapter.sh --in PID [ADAPTER | --unplug ttyUSB<n>]... [[--] COMMAND [ARGUMENT...]]
#   ADAPTER: --port ttyUSB<n> --device PATH [--vendor-id HEX] [--product-id HEX]
#            [--manufacturer TEXT] [--product TEXT] [--serial TEXT]
#
# PATH must exist when the adapter is plugged; /dev/ttyUSB<n> becomes that
# device itself (a bind mount), so it is a character device and no link. An
# adapter without --manufacturer, --product or --serial lacks that string, as
# some do. Ids are four lowercase hex digits (default 1a86:7523). udev names it
# /dev/serial/by-id/usb-<manufacturer>_<product>[_<serial>]-if00-port0, blanks
# as _, the ids standing in for absent texts. The command's process id is the
# script's; --in PID plugs and unplugs adapters in the namespace of that
# process while it runs, then runs the command, if any, in there. Unplugging
# leaves open lines alone: to cut one, end the device's other side. Exits 125
# when an adapter is wrong or the namespace cannot be made, else with the
# command's exit code.
set -euo pipefail

fail() {
    echo "fakeusbadapter: $*" >&2
    exit 125
}

# Entering a mount namespace leaves the working folder behind, and this
# script is found again by its full path.
self=$(realpath "$0")
if [[ ${1-} == --in ]]; then
    [[ ${2-} =~ ^[0-9]+$ ]] || fail "--in takes a process id"
    pid=$2
    shift 2
    [[ -e /proc/$pid/ns/mnt ]] || fail "no process $pid"
    exec nsenter --target "$pid" --mount --wd="$PWD" -- "$BASH" "$self" --in-namespace --existing "$@"
elif [[ ${1-} != --in-namespace ]]; then
    unshare --mount true 2>/dev/null || fail "no mount namespace of our own: it takes root"
    exec unshare --mount --propagation private -- "$BASH" "$self" --in-namespace --new "$@"
fi
setup=$2
shift 2

# Puts a tmpfs over a folder that still holds what the folder held: its
# folders are mounted from the original, so writes into them stay shared;
# links and device nodes are copied; other files are mounted one by one.
# Names given after the folder are left out. The original waits in a folder
# of our own tmpfs, which the machine never sees.
shadow() {
    local folder=$1 stash entry name copies=()
    shift
    stash=$(mktemp -d "$devices/.shadow.XXXXXX") || return
    mount --rbind "$folder" "$stash" || {
        rmdir "$stash"
        return 1
    }
    mount -t tmpfs -o "mode=$(stat -c %a "$folder")" fakeusb "$folder" || return
    for entry in "$stash"/* "$stash"/.[!.]*; do
        [[ -e $entry || -L $entry ]] || continue
        name=${entry##*/}
        [[ " $* " == *" $name "* ]] && continue
        if [[ -L $entry || -c $entry || -b $entry ]]; then
            copies+=("$entry")
        elif [[ -d $entry ]]; then
            mkdir -p "$folder/$name" && mount --rbind "$entry" "$folder/$name" || return
        else
            : >"$folder/$name" && mount --bind "$entry" "$folder/$name" || return
        fi
    done
    if [[ ${#copies[@]} -gt 0 ]]; then
        cp -a "${copies[@]}" "$folder/" || return
    fi
    umount -l "$stash" && rmdir "$stash"
}

# Where the adapters' device folders go: a folder of sysfs that can take a
# mount and that nothing but the hidden ttys uses.
devices=/sys/devices/virtual/tty

# The namespace's empty scene: no serial port at all, and room for adapters.
make_scene() {
    mount -t tmpfs -o mode=755 fakeusb /sys/class/tty || fail "cannot mount over /sys/class/tty"
    mount -t tmpfs -o mode=755 fakeusb "$devices" || fail "cannot mount over $devices"
    shadow /dev serial || fail "cannot shadow /dev"
    if [[ -d /run/udev ]]; then
        mount -t tmpfs -o mode=755 fakeusb /run/udev || fail "cannot mount over /run/udev"
    else
        # The mount tool keeps its own notes in /run/mount; ours stay in here.
        shadow /run mount || fail "cannot shadow /run"
        mkdir /run/udev
    fi
    mkdir -p /run/udev/data /dev/serial/by-id /dev/serial/by-path
    # A program opening a port takes a lock file named after the port's path
    # in the machine's lock folder. Another namespace's adapter of the same
    # name is another port, so its lock must not keep ours shut.
    local folder locks=()
    for folder in /var/lock /run/lock; do
        [[ -d $folder ]] || continue
        folder=$(realpath "$folder")
        [[ " ${locks[*]-} " == *" $folder "* ]] && continue
        mount -t tmpfs -o mode=1777 fakeusb "$folder" || fail "cannot mount over $folder"
        locks+=("$folder")
    done
}

# A text as udev keeps it in ID_VENDOR and ID_MODEL: blanks at the ends
# dropped, each run of blanks one _, anything odd a _ too.
udev_text() {
    printf '%s' "$1" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e 's/[[:space:]]\{1,\}/_/g' \
        -e 's/[^A-Za-z0-9#+.:=@_-]/_/g'
}

# The same text as udev keeps it in ID_VENDOR_ENC and ID_MODEL_ENC.
udev_encoded() {
    printf '%s' "$1" | sed -e 's/\\/\\x5c/g' -e 's/ /\\x20/g'
}

# The number of a port's name, and its USB device's folder.
port_number() {
    [[ $1 =~ ^ttyUSB([0-9]+)$ ]] || fail "the port name must be ttyUSB<n>, not \"$1\""
    echo "${BASH_REMATCH[1]}"
}
usb_folder() { echo "$devices/usb1/1-$(($1 + 1))"; }

plug() {
    local port=$1 device=$2 vendor=$3 product_id=$4 manufacturer=$5 product=$6 serial=$7 minor
    minor=$(port_number "$port")
    [[ -e /sys/class/tty/$port ]] && fail "$port is given twice"

    # The kernel's tree: USB device, its interface, the usb-serial port, the tty.
    local usb interface tty
    usb=$(usb_folder "$minor")
    interface=$usb/${usb##*/}:1.0
    tty=$interface/$port/tty/$port
    mkdir -p "$tty"
    printf '%s\n' "$vendor" >"$usb/idVendor"
    printf '%s\n' "$product_id" >"$usb/idProduct"
    [[ -n $manufacturer ]] && printf '%s\n' "$manufacturer" >"$usb/manufacturer"
    [[ -n $product ]] && printf '%s\n' "$product" >"$usb/product"
    [[ -n $serial ]] && printf '%s\n' "$serial" >"$usb/serial"
    printf 'DEVTYPE=usb_device\nDRIVER=usb\nPRODUCT=%x/%x/264\nTYPE=255/0/0\nBUSNUM=001\nDEVNUM=%03d\n' \
        $((16#$vendor)) $((16#$product_id)) $((minor + 2)) >"$usb/uevent"
    ln -s /sys/bus/usb "$usb/subsystem"
    ln -s /sys/bus/usb/drivers/usb "$usb/driver"
    printf 'DEVTYPE=usb_interface\nDRIVER=usbserial_generic\nINTERFACE=255/0/0\n' >"$interface/uevent"
    printf '00\n' >"$interface/bInterfaceNumber"
    ln -s /sys/bus/usb "$interface/subsystem"
    ln -s /sys/bus/usb/drivers/usbserial_generic "$interface/driver"
    printf 'DRIVER=generic\n' >"$interface/$port/uevent"
    printf '0\n' >"$interface/$port/port_number"
    ln -s /sys/bus/usb-serial "$interface/$port/subsystem"
    ln -s /sys/bus/usb-serial/drivers/generic "$interface/$port/driver"
    printf 'MAJOR=188\nMINOR=%s\nDEVNAME=%s\n' "$minor" "$port" >"$tty/uevent"
    printf '188:%s\n' "$minor" >"$tty/dev"
    ln -s /sys/class/tty "$tty/subsystem"
    ln -s ../../../"$port" "$tty/device"

    # udev's record of it, and its links, as udev makes them.
    local vendor_text model_text id_serial path=pci-0000:00:14.0-usb-0:$((minor + 1)):1.0
    vendor_text=$(udev_text "$manufacturer")
    model_text=$(udev_text "$product")
    [[ -n $vendor_text ]] || vendor_text=$vendor
    [[ -n $model_text ]] || model_text=$product_id
    id_serial=${vendor_text}_$model_text
    [[ -n $serial ]] && id_serial+=_$(udev_text "$serial")
    local by_id=usb-$id_serial-if00-port0 by_path=$path-port0
    {
        printf 'S:serial/by-id/%s\nS:serial/by-path/%s\n' "$by_id" "$by_path"
        printf 'I:%s\n' "$(date +%s%6N)"
        printf 'E:ID_BUS=usb\nE:ID_VENDOR_ID=%s\nE:ID_MODEL_ID=%s\n' "$vendor" "$product_id"
        printf 'E:ID_VENDOR=%s\nE:ID_VENDOR_ENC=%s\n' "$vendor_text" "$(udev_encoded "${manufacturer:-$vendor}")"
        printf 'E:ID_MODEL=%s\nE:ID_MODEL_ENC=%s\n' "$model_text" "$(udev_encoded "${product:-$product_id}")"
        printf 'E:ID_REVISION=0264\nE:ID_SERIAL=%s\n' "$id_serial"
        [[ -n $serial ]] && printf 'E:ID_SERIAL_SHORT=%s\n' "$(udev_text "$serial")"
        printf 'E:ID_TYPE=generic\nE:ID_USB_INTERFACES=:ff0000:\nE:ID_USB_INTERFACE_NUM=00\n'
        printf 'E:ID_USB_DRIVER=usbserial_generic\nE:ID_PATH=%s\nE:ID_PATH_TAG=%s\n' "$path" \
            "$(printf '%s' "$path" | tr -c 'A-Za-z0-9-' _)"
        printf 'G:systemd\nQ:systemd\nV:1\n'
    } >"/run/udev/data/c188:$minor"

    rm -f "/dev/$port"
    : >"/dev/$port"
    mount --bind "$device" "/dev/$port" || fail "$port: cannot mount $device on /dev/$port"
    ln -s "../../$port" "/dev/serial/by-id/$by_id"
    ln -s "../../$port" "/dev/serial/by-path/$by_path"
    # Enumeration finds it last, once all of it is in place.
    ln -s "../../${tty#/sys/}" "/sys/class/tty/$port"
}

unplug() {
    local port=$1 minor link
    minor=$(port_number "$port")
    [[ -L /sys/class/tty/$port ]] || fail "$port is not plugged"
    rm "/sys/class/tty/$port"
    for link in /dev/serial/by-id/* /dev/serial/by-path/*; do
        [[ -L $link && $(readlink "$link") == "../../$port" ]] && rm "$link"
    done
    umount "/dev/$port"
    rm -f "/dev/$port" "/run/udev/data/c188:$minor"
    rm -r "$(usb_folder "$minor")"
}

# The changes asked for, each checked before any is made: "unplug" and a
# port, or "plug" and an adapter's fields, each field ended by a character
# no text has.
changes=()
separator=$'\x1f'
port='' device='' vendor=1a86 product_id=7523 manufacturer='' product='' serial=''
finish_adapter() {
    if [[ -n $port ]]; then
        port_number "$port" >/dev/null
        [[ -n $device && -e $device ]] || fail "$port: no device \"$device\""
        [[ $vendor =~ ^[0-9a-f]{4}$ && $product_id =~ ^[0-9a-f]{4}$ ]] || fail "$port: ids are four hex digits"
        local field change=plug
        for field in "$port" "$device" "$vendor" "$product_id" "$manufacturer" "$product" "$serial"; do
            change+=$separator$field
        done
        changes+=("$change$separator")
    fi
    port='' device='' vendor=1a86 product_id=7523 manufacturer='' product='' serial=''
}
while [[ $# -gt 0 ]]; do
    case $1 in
    --port)
        finish_adapter
        port=${2?}
        ;;
    --unplug)
        finish_adapter
        port_number "${2?}" >/dev/null
        changes+=("unplug$separator$2$separator")
        shift 2
        continue
        ;;
    --device) device=${2?} ;;
    --vendor-id) vendor=${2?} ;;
    --product-id) product_id=${2?} ;;
    --manufacturer) manufacturer=${2?} ;;
    --product) product=${2?} ;;
    --serial) serial=${2?} ;;
    --)
        shift
        break
        ;;
    *) break ;;
    esac
    [[ -n $port ]] || fail "$1 comes before any --port"
    shift 2
done
finish_adapter
[[ $# -gt 0 || $setup == --existing ]] || fail "no command given"

if [[ $setup == --new ]]; then
    make_scene
elif ! grep -q " $devices tmpfs " /proc/self/mounts; then
    fail "that process is not in a namespace of ours"
fi
for change in "${changes[@]}"; do
    IFS=$separator read -r -a fields <<<"$change"
    "${fields[@]}"
done

[[ $# -gt 0 ]] || exit 0
# libudev takes only devices on sysfs itself unless told, for tests, not to.
export SYSTEMD_DEVICE_VERIFY_SYSFS=0
exec "$@"
