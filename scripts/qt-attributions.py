#!/usr/bin/env python3
"""Collects the attributions and licence files of the third-party code that
Qt Base compiles into its Windows DLLs: writes THIRD-PARTY.txt into the
destination and copies each component's licence files into third-party/<id>/.

    qt-attributions.py QTBASE_SOURCE DESTINATION
"""
import json
import pathlib
import shutil
import sys

# Parts of Qt Base that the Windows build of Core, Gui and Widgets does not
# contain: other platforms, modules switched off, build tools, and the Vulkan
# registry, which only generates sources at build time.
LEFT_OUT = ("android", "wasm", "xcb", "gradle", "dbus", "libpsl", "VulkanMemoryAllocator",
            "forkfd", "/network/", "/sql/", "/printsupport/", "/testlib/", "/tools/",
            "/plugins/platforms/", "/plugins/sqldrivers/", "/opengl/", "/dbus/", "/gui/vulkan/")
LEFT_OUT_IDS = ("qeventdispatcher_cf", "xserverhelper")


def entries(path):
    data = json.loads(path.read_text(encoding="utf-8"), strict=False)
    return data if isinstance(data, list) else [data]


def main():
    source = pathlib.Path(sys.argv[1])
    destination = pathlib.Path(sys.argv[2])
    lines = ["Third-party code in the Qt libraries shipped with this program", ""]
    for attribution in sorted((source / "src").rglob("qt_attribution.json")):
        relative = "/" + attribution.parent.relative_to(source).as_posix() + "/"
        if any(part in relative for part in LEFT_OUT):
            continue
        for entry in entries(attribution):
            identifier = entry.get("Id", attribution.parent.name)
            if identifier in LEFT_OUT_IDS:
                continue
            lines += [f"{entry.get('Name', identifier)} {entry.get('Version', '')}".rstrip(),
                      f"  Licence: {entry.get('License', 'see its files')}",
                      f"  Copyright: {' '.join(str(entry.get('Copyright', '')).split())}", ""]
            files = entry.get("LicenseFiles") or [entry.get("LicenseFile")]
            for name in filter(None, files):
                text = attribution.parent / name
                if text.is_file():
                    folder = destination / "third-party" / identifier
                    folder.mkdir(parents=True, exist_ok=True)
                    shutil.copy(text, folder / text.name)
    (destination / "THIRD-PARTY.txt").write_text("\r\n".join(lines) + "\r\n", encoding="utf-8")


if __name__ == "__main__":
    main()
