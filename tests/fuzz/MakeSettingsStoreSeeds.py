#!/usr/bin/python3
"""Writes the seed files of the key-store and settings-export fuzz targets
into corpus/key_store/ and corpus/settings_ini/:
/usr/bin/python3 tests/fuzz/MakeSettingsStoreSeeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

KEY_STORE = {
    "model.ini": "[Software\\Zorvik\\RadUvaSdk\\Filter]\nBrightness=dword:ffffff01\nGamma=dword:00000064\n"
                 "[Software\\Zorvik\\RadUvaSdk\\Gain]\nGlobal=dword:0000000e\n"
                 "ExposureEx=hex:00,00,00,00,00,00,c0,3f\n",
    "presets.ini": "[Software\\Zorvik\\Kind060]\nSize=dword:00000001\n[Software\\Zorvik\\Kind060\\Size_00]\n"
                   "[software\\zorvik\\kind060\\SIZE_01]\nWidth=dword:00000280\n",
    "malformed.ini": "[K]\nv=dword:123456789\nGlobal=hex:1,,2\n[K\nSize=dword:\n[]\nv=dword:1\n",
    "crlf.ini": "[a\\b]\r\nv=DWORD:0000FFFF\r\nSize=hex: 0a , b \r\n",
    "duplicates.ini": "[K]\nv=dword:00000001\n[k]\nv=dword:00000002\n[a\\b]\nGlobal=dword:7\nGlobal=dword:8\n",
}

SETTINGS_INI = {
    "camera1.ini": "[DE-Zodavi]\nVersion=1000\n[Filter1]\nBrightness=-255\nGamma=60\nBayer.Mode=2\n"
                   "AIArea.l=0.250000\nAILevel=130\n[Analog1]\nGlobalGain=77\nColorGain0=11\nExposure=1500\n",
    "camera2only.ini": "[DE-Zodavi]\nVersion=7\n[Filter2]\nHue=9\nMirrorV=1\n[Analog2]\nColorGain3=300\n",
    "noversion.ini": "[Filter1]\nBrightness=40\n",
    "numbers.ini": "[DE-Zodavi]\nVersion=0x10\n[Filter1]\nBrightness=0x7fffffff\nContrast=-0b101\n"
                   "AIArea.t=1e308\nAIArea.r=nan\nAIArea.b=  -0.5junk\n",
    "quoted.ini": "\ufeff[de-zodavi]\r\nversion = \"1000\"\r\n[FILTER1]\r\nbinary = 128 \r\n",
}


def write(folder, files):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(path, name), "wb") as out:
            out.write(text.encode("utf-8"))


def main():
    write("key_store", KEY_STORE)
    write("settings_ini", SETTINGS_INI)


if __name__ == "__main__":
    main()
