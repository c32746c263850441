#!/usr/bin/env python3
"""Writes the test movies of the movie archive data/movies.arc.

Each movie is a file in the console's THP movie format, as the engine's movie player reads it; the movies
lie one after another in the archive, each at a multiple of 32 bytes, and are named by their offsets there
(the disc index lists them under the set "movies"). The frames hold no picture: the player substitute draws
a test colour instead of decoding, so a frame is only its header and a label.

Movie layout, all words big-endian: the 48-byte header ("THP\\0", version 0x11000, read-buffer size, maximum
audio samples a frame, frame rate f32, frame count, first-frame size, movie data size, then the offsets of the
component information, the frame offset table (0: none), the movie data and the last frame, counted from the
movie's start) padded to 64 bytes; the component information (count, 16 type bytes: 0 video, 1 audio, 0xFF
unused) followed by a 12-byte video record {width, height, video type} and a 16-byte audio record
{channels, frequency, samples, tracks}, padded to 32 bytes; then the frames, each {next frame size, previous
frame size, one size a component} and its label, the whole frame padded to 32 bytes.

Usage as a module: archive() answers the archive bytes and [(name, offset, size)]. Run alone it writes
data/movies.arc into the given disc folders (default: disc and tests/data/disc of this repository).
"""
import math
import os
import struct
import sys

# name, width, height, frames, frames a second, audio (channels, frequency, tracks) or None
MOVIES = [
    ("test_640x448", 640, 448, 10, 25.0, None),
    ("test_320x240", 320, 240, 8, 25.0, (2, 32000, 1)),
    ("test_wide", 704, 448, 4, 25.0, None),
]


# The sample disc's movies, by resource id: the boot movie (50 Hz, English) and the intro movie (50 Hz).
SAMPLE_MOVIES = [
    (0xBF28C91E, ("sample_boot", 640, 448, 50, 25.0, None)),
    (0x2F109B75, ("sample_intro", 640, 448, 75, 25.0, (2, 32000, 1))),
]


def pad(data, multiple=32):
    return data + b"\0" * (-len(data) % multiple)


def movie(name, width, height, frame_count, rate, audio):
    samples = math.ceil(audio[1] / rate) if audio else 0
    components = [0] + ([1] if audio else [])
    info = struct.pack(">I", len(components)) + bytes(components + [0xFF] * (16 - len(components)))
    info += struct.pack(">3I", width, height, 0)
    if audio:
        info += struct.pack(">4I", audio[0], audio[1], samples, audio[2])
    info = pad(info)

    header_words = 2 + len(components)
    labels = [("%s frame %d" % (name, i)).encode("ascii") for i in range(frame_count)]
    sizes = [len(pad(b"\0" * (4 * header_words) + label)) for label in labels]
    frames = b""
    last_frame = 0
    for i, label in enumerate(labels):
        following = sizes[i + 1] if i + 1 < frame_count else 0
        previous = sizes[i - 1] if i > 0 else 0
        component_sizes = [sizes[i] - 4 * header_words] + ([0] if audio else [])
        last_frame = len(frames)
        frames += pad(struct.pack(">%dI" % header_words, following, previous, *component_sizes) + label)

    components_offset = 64
    data_offset = components_offset + len(info)
    header = b"THP\0" + struct.pack(">3If7I", 0x11000, max(sizes), samples, rate, frame_count, sizes[0],
                                     len(frames), components_offset, 0, data_offset, data_offset + last_frame)
    return pad(header, 64) + info + frames


def archive(specs=None):
    """specs: the movies [(name, width, height, frames, rate, audio)] (default MOVIES)."""
    data = b""
    entries = []
    for spec in MOVIES if specs is None else specs:
        data = pad(data)
        bytes_ = movie(*spec)
        entries.append((spec[0], len(data), len(bytes_)))
        data += bytes_
    return data, entries


def main(folders):
    data, _ = archive()
    for folder in folders:
        os.makedirs(os.path.join(folder, "data"), exist_ok=True)
        with open(os.path.join(folder, "data", "movies.arc"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    main(sys.argv[1:] or [os.path.join(root, "disc"), os.path.join(root, "tests", "data", "disc")])
