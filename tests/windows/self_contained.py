"""mapgame.exe is one self-contained Windows program: a windowed program
(the GUI subsystem: no console window opens with it) that imports only DLLs
of Windows itself, so nothing needs to lie beside it (no SDL2.dll, no
libstdc++, libgcc or winpthread DLL). Run as

    self_contained.py --objdump x86_64-w64-mingw32-objdump --program mapgame.exe
"""

import argparse
import subprocess
import sys

# Windows' own DLLs that a static SDL2 and mingw-w64's runtime import.
WINDOWS_DLLS = {
    "advapi32.dll", "cfgmgr32.dll", "gdi32.dll", "hid.dll", "imm32.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll",
    "version.dll", "winmm.dll",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    text = subprocess.run([args.objdump, "-p", args.program], capture_output=True, check=True,
                          timeout=60).stdout.decode(errors="replace")
    faults = []
    subsystem = [line.split(None, 2)[2] for line in text.splitlines()
                 if line.startswith("Subsystem")]
    if subsystem != ["(Windows GUI)"]:
        faults.append("subsystem %s, not the Windows GUI" % (subsystem or "not found"))
    dlls = sorted(line.split(":", 1)[1].strip() for line in text.splitlines()
                  if line.strip().startswith("DLL Name:"))
    if not dlls:
        faults.append("no imported DLL found")
    others = [dll for dll in dlls if dll.lower() not in WINDOWS_DLLS]
    if others:
        faults.append("imports DLLs that are not Windows' own: %s" % ", ".join(others))
    if faults:
        print("FAIL self_contained: " + "; ".join(faults))
        sys.exit(1)
    print("PASS self_contained: Windows GUI program importing only %s" % ", ".join(dlls))


if __name__ == "__main__":
    main()
