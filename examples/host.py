#!/usr/bin/env python3
"""host.py: the game embedded in Python through ctypes, headless.

    host.py SCRIPT [SEED]

creates the game as a headless run does (the installed pack, a fresh temporary writable folder,
the splash first), feeds it the driver's script line by line and writes the trace to standard
output: the same trace as `nursery --headless --script SCRIPT --trace -`.

The library is found as the system finds it (ldconfig, LD_LIBRARY_PATH), or named by the
environment variable NURSERY_LIBRARY.
"""
import ctypes
import ctypes.util
import os
import sys

OK, STOPPED = 0, 1
LINE_FN = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)


class Config(ctypes.Structure):
    """nursery_config, field for field."""
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("assets", ctypes.c_char_p),
        ("art", ctypes.POINTER(ctypes.c_char_p)), ("art_count", ctypes.c_size_t),
        ("writable", ctypes.c_char_p),
        ("seed", ctypes.c_uint),
        ("first_scene", ctypes.c_char_p),
        ("drawing", ctypes.c_int),
        ("trace_line", LINE_FN), ("log_line", LINE_FN),
        ("line_user", ctypes.c_void_p),
        ("host", ctypes.c_void_p),
    ]


def load():
    name = os.environ.get("NURSERY_LIBRARY") or ctypes.util.find_library("nursery") or "libnursery.so.1"
    lib = ctypes.CDLL(name)
    lib.nursery_last_error.restype = ctypes.c_char_p
    lib.nursery_config_init.argtypes = [ctypes.POINTER(Config)]
    lib.nursery_create.argtypes = [ctypes.POINTER(Config), ctypes.POINTER(ctypes.c_void_p)]
    lib.nursery_destroy.argtypes = [ctypes.c_void_p]
    lib.nursery_script_line.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    return lib


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: host.py SCRIPT [SEED]\n")
        return 2
    try:
        with open(argv[1], "rb") as f:
            lines = f.read().split(b"\n")
    except OSError as e:
        sys.stderr.write(f"host.py: {e}\n")
        return 2
    if lines and lines[-1] == b"":
        lines.pop()  # the newline that ends the last line

    lib = load()
    out = sys.stdout.buffer

    def print_line(_user, line):
        out.write(line + b"\n")
        out.flush()

    trace_line = LINE_FN(print_line)  # kept alive as long as the game runs
    config = Config()
    lib.nursery_config_init(ctypes.byref(config))
    if len(argv) == 3:
        config.seed = int(argv[2])
    config.trace_line = trace_line

    game = ctypes.c_void_p()
    if lib.nursery_create(ctypes.byref(config), ctypes.byref(game)) != OK:
        sys.stderr.write("host.py: " + lib.nursery_last_error().decode(errors="replace") + "\n")
        return 2
    code = 0
    try:
        for line in lines:
            status = lib.nursery_script_line(game, line, len(line))
            if status == STOPPED:
                break
            if status != OK:
                sys.stderr.write("host.py: script " + lib.nursery_last_error().decode(errors="replace") + "\n")
                code = 2
                break
    finally:
        lib.nursery_destroy(game)
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
