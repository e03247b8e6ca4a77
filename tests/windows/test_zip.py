# SPDX-License-Identifier: GPL-2.0-or-later
"""The Windows zip as a player unpacks it: bax.exe alone, with no DLL beside
it to go missing, a GUI program carrying its icon, version and manifest, the
libretro core for RetroArch with its .info, the README and its Japanese one, the example settings
file and every licence.

    BAX_WINDOWS_ZIP   the zip (the windows.zip test sets it)
    BAX_VERSION       the version it is of
    BAX_SOURCE_DIR    the source tree, for the example settings file
"""

import os
import struct
import unicodedata
import unittest
import zipfile

EXPECTED = {"bax.exe", "bax_libretro.dll", "bax_libretro.info", "README.txt", "README-ja.txt", "examples/bax.conf", "COPYING.txt", "copyright.txt", "copyright-unifont.txt",
            "licences/SDL2.txt", "licences/libpng.txt", "licences/zlib.txt",
            "licences/mingw-w64.txt", "licences/gcc-runtime.txt"}

# What every 64-bit Windows has; anything else would have to ship beside bax.exe.
SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
               "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll",
               "version.dll", "winmm.dll", "cfgmgr32.dll", "hid.dll"}

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
GUI_SUBSYSTEM = 2
AMD64 = 0x8664
IMAGE_FILE_DLL = 0x2000


class Pe:
    """The few parts of a PE program file the test reads."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise AssertionError("not a Windows program file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise AssertionError("no PE header")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + 112  # PE32+
        self.directory = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode()
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((name, address, max(size, raw_size), raw))

    def offset(self, rva):
        for _, address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise AssertionError(f"address {rva:#x} is in no section")

    def string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode()

    def imported_dlls(self):
        rva, _ = self.directory[1]
        names, at = [], self.offset(rva)
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if entry == (0, 0, 0, 0, 0):
                return names
            names.append(self.string(entry[3]))
            at += 20

    def exported_names(self):
        rva, _ = self.directory[0]
        if rva == 0:
            return []
        count, _, names = struct.unpack_from("<III", self.data, self.offset(rva) + 24)
        at = self.offset(names)
        return [self.string(struct.unpack_from("<I", self.data, at + 4 * i)[0]) for i in range(count)]

    def resources(self):
        """{type: [data of each resource]} from the resource tree."""
        rva, _ = self.directory[2]
        root = self.offset(rva)

        def entries(at):
            named, numbered = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, at + 16 + 8 * i)

        def leaves(at):
            for _, target in entries(at):
                if target & 0x80000000:
                    yield from leaves(root + (target & 0x7FFFFFFF))
                else:
                    data_rva, size = struct.unpack_from("<II", self.data, root + target)
                    yield self.data[self.offset(data_rva):self.offset(data_rva) + size]
        found = {}
        for kind, target in entries(root):
            found[kind] = list(leaves(root + (target & 0x7FFFFFFF)))
        return found


class ZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(os.environ["BAX_WINDOWS_ZIP"]) as archive:
            cls.files = {info.filename: archive.read(info) for info in archive.infolist()
                         if not info.is_dir()}

    def test_holds_the_program_its_readme_and_every_licence(self):
        self.assertEqual(set(self.files), EXPECTED)
        for name, data in self.files.items():
            self.assertGreater(len(data), 100, f"{name} is all but empty")
        readme = self.files["README.txt"].decode("utf-8")
        self.assertIn(f"BAX {os.environ['BAX_VERSION']} for Windows", readme)
        self.assertNotIn("\n", readme.replace("\r\n", ""), "README.txt has lines not ended as Windows ends them")
        for name in EXPECTED - {"bax.exe", "README.txt"}:
            self.assertIn(name.split("/")[-1], readme, f"README.txt names no {name}")
        self.assertIn("GNU GENERAL PUBLIC LICENSE", self.files["COPYING.txt"].decode("utf-8"))

    def test_the_japanese_readme_beside_the_english_one(self):
        data = self.files["README-ja.txt"]
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "README-ja.txt has no byte-order mark for Notepad")
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "README-ja.txt has lines not ended as Windows ends them")
        readme = data[3:].decode("utf-8").replace("\r\n", "\n")
        self.assertIn(f"BAX {os.environ['BAX_VERSION']} Windows 版", readme)
        for words in ("examples\\bax.conf", "%APPDATA%\\bax\\bax.conf", ".\\bax.exe 1234", "bax.conf.txt",
                      "組み合わせ番号が 1 2 3 4 で、ダイヤルが 2 5 5 0", "language = en か ja",
                      "README.txt", "COPYING.txt"):
            self.assertIn(words, readme)
        # Within 79 columns of a console, a wide character taking two.
        for line in readme.splitlines():
            self.assertLessEqual(sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line), 79, line)
        self.assertIn("README-ja.txt", self.files["README.txt"].decode("utf-8"))

    def test_the_example_settings_file_and_where_it_goes(self):
        # The example of dist/bax.conf.in in Windows' words, with Windows'
        # line ends for Notepad: every line of it but those with Windows'
        # words, which say where the file goes and which voice speaks.
        with open(os.path.join(os.environ["BAX_SOURCE_DIR"], "dist", "bax.conf.in"), "rb") as f:
            template = f.read().decode("utf-8").splitlines()
        conf = self.files["examples/bax.conf"]
        self.assertNotIn(b"\n", conf.replace(b"\r\n", b""), "bax.conf has lines not ended as Windows ends them")
        lines = conf.decode("utf-8").replace("\r\n", "\n").splitlines()
        self.assertEqual([line for line in lines if line in template],
                         [line for line in template if "@" not in line])
        text = "\n".join(lines)
        for words in ("%APPDATA%\\bax\\bax.conf", "Windows' voice (SAPI)"):
            self.assertIn(words, text)
        for words in ("speech-dispatcher", "~/.config", "XDG_CONFIG_HOME", "@"):
            self.assertNotIn(words, text, "the Windows example speaks of Linux")
        readme = self.files["README.txt"].decode("utf-8").replace("\r\n", "\n")
        for words in ("examples\\bax.conf", "%APPDATA%\\bax\\bax.conf", ".\\bax.exe 1234", "bax.conf.txt"):
            self.assertIn(words, readme)
        for line in readme.splitlines():
            self.assertLessEqual(len(line), 79, line)

    def test_bax_exe_is_a_gui_program_that_needs_no_dll_of_its_own(self):
        pe = Pe(self.files["bax.exe"])
        self.assertEqual(pe.machine, AMD64)
        self.assertEqual(pe.magic, 0x20B, "not a 64-bit program")
        self.assertEqual(pe.subsystem, GUI_SUBSYSTEM, "a console would open from Explorer")
        dlls = {name.lower() for name in pe.imported_dlls()}
        self.assertLessEqual(dlls, SYSTEM_DLLS, f"DLLs Windows does not have: {dlls - SYSTEM_DLLS}")

    def test_the_core_is_a_dll_that_needs_no_other_and_shows_only_its_entry_points(self):
        pe = Pe(self.files["bax_libretro.dll"])
        self.assertEqual(pe.machine, AMD64)
        self.assertEqual(pe.magic, 0x20B, "not a 64-bit DLL")
        self.assertTrue(pe.characteristics & IMAGE_FILE_DLL, "not a DLL")
        dlls = {name.lower() for name in pe.imported_dlls()}
        self.assertLessEqual(dlls, SYSTEM_DLLS, f"DLLs Windows does not have: {dlls - SYSTEM_DLLS}")
        names = pe.exported_names()
        self.assertEqual([name for name in names if not name.startswith("retro_")], [])
        for entry in ("retro_api_version", "retro_set_environment", "retro_init", "retro_load_game",
                      "retro_run", "retro_serialize", "retro_unserialize", "retro_unload_game", "retro_deinit"):
            self.assertIn(entry, names)
        # The same .info as the Linux build's, which RetroArch needs to offer save states.
        info = self.files["bax_libretro.info"].decode("utf-8")
        for line in ('corename = "bax"', 'supports_no_game = "true"', 'savestate = "true"',
                     f'display_version = "{os.environ["BAX_VERSION"]}"'):
            self.assertIn(line, info)

    def test_bax_exe_carries_its_icon_version_and_manifest(self):
        resources = Pe(self.files["bax.exe"]).resources()
        for kind in (RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST):
            self.assertIn(kind, resources)
        # Every icon image a PNG file, the largest 256 pixels square.
        sizes = set()
        for image in resources[RT_ICON]:
            self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n")
            width, height = struct.unpack(">II", image[16:24])
            self.assertEqual(width, height)
            sizes.add(width)
        self.assertIn(256, sizes)
        self.assertIn(16, sizes)
        version = resources[RT_VERSION][0].decode("utf-16-le", errors="replace")
        self.assertIn(os.environ["BAX_VERSION"], version)
        self.assertIn("bax.exe", version)
        manifest = resources[RT_MANIFEST][0].decode("utf-8")
        self.assertIn("PerMonitorV2", manifest)
        self.assertIn('level="asInvoker"', manifest)


if __name__ == "__main__":
    unittest.main()
