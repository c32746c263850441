#!/usr/bin/env python3
"""Writes the minimal game disc data the project ships: the disc index data/index.ind and the archives it
points into, data/audiostr.arc and data/movies.arc.

The index lists every engine resource set; all tables are empty except "audiostreams", which holds one
stream named "silence", and "movies", which holds the test movies of make_movies.py (with --resources, also
the sample disc's music streams, DIR/audiostreams, and its boot and intro movies). Each stream entry starts
at a multiple of 32 bytes, so that the disc reads of its halves are aligned. Usage:
tools/make_disc_index.py [--resources DIR] [DISC_FOLDER ...] (default: disc and tests/data/disc of this
repository). With --resources, the sets also hold the resources DIR/<set>/<id in hexadecimal> (written by
make_sample_disc), each set's in its archive data/<first eight letters of the set's name>.arc.

Index file layout, all words big-endian u32: N (directory words, two per set, at most 62), N / 2 pairs
{name offset, table offset} in bytes from the start of the file, the file size, then the NUL-terminated
names and the tables. A table is M, the M ids in ascending unsigned order, then M pairs {archive offset,
size}. An archive is the resources' bytes at the offsets the index gives; in the sets of --resources, ids whose
bytes are the same share one copy.
"""
import os
import struct
import sys
import zlib

import make_movies

SETS = [
    "shaders", "textures", "animations", "models", "characters", "datasets", "quickdatas", "flashes",
    "emitters", "effectsAttachments", "effectsEmitters", "effectsSequencers", "fonts", "quilltreesets",
    "audiostreams", "movies", "binaries", "ambientscores", "soundtrackdatas", "soundevents", "levels",
    "samples",
]

SILENCE_BYTES = 256


def identifier_id(name):
    """The resource id of a name: CRC-32 of its identifier form (upper case, other characters '_', a
    leading digit preceded by '_')."""
    text = "".join(c.upper() if c.isascii() and c.isalnum() else "_" for c in name)
    if text[:1].isdigit():
        text = "_" + text
    return zlib.crc32(text.encode("ascii")) & 0xFFFFFFFF


def table(entries):
    ids = sorted(entries)
    words = [len(ids)] + ids
    for i in ids:
        words += list(entries[i])
    return struct.pack(">%dI" % len(words), *words)


def index_file(tables):
    """tables: [(set name, table bytes)] in directory order."""
    count = 2 * len(tables)
    assert count <= 62, "the header holds at most 62 directory words"
    header_bytes = 4 * (count + 2)
    body = b""
    name_offsets = []
    for name, _ in tables:
        name_offsets.append(header_bytes + len(body))
        body += name.encode("ascii") + b"\0"
    body += b"\0" * (-len(body) % 4)
    table_offsets = []
    for _, data in tables:
        table_offsets.append(header_bytes + len(body))
        body += data
    size = header_bytes + len(body)
    directory = []
    for n, t in zip(name_offsets, table_offsets):
        directory += [n, t]
    return struct.pack(">%dI" % (count + 2), count, *directory, size) + body


def read_payloads(folder, set_name):
    """The resources [(id, bytes)] of folder/<set>/<hex id>, ids in ascending order; none without the folder."""
    path = os.path.join(folder, set_name)
    if not os.path.isdir(path):
        return []
    payloads = []
    for file_name in sorted(os.listdir(path), key=lambda n: int(n, 16)):
        with open(os.path.join(path, file_name), "rb") as f:
            payloads.append((int(file_name, 16), f.read()))
    return payloads


def stream_archive(named, payloads):
    """The stream archive: the named streams [(name, bytes)], then the payloads [(id, bytes)], each entry at a
    multiple of 32 bytes. Its bytes and table entries {id: (offset, size)}."""
    data = b""
    entries = {}
    for key, payload in [(identifier_id(n), p) for n, p in named] + payloads:
        data += b"\0" * (-len(data) % 32)
        entries[key] = (len(data), len(payload))
        data += payload
    return data, entries


def read_resources(folder, skip=()):
    """The archives {set: (bytes, entries)} of the resources folder/<set>/<hex id>, ids in ascending order.

    Resources of one set whose bytes are the same are stored once, every id of them pointing at that one copy:
    the sample disc holds many such (the preload data sets of the two houses, the flat pages of skins of one
    colour, the empty models), and the index is all a reader goes by, so sharing an entry changes nothing it
    reads. The archive is the distinct payloads one after another, in the order of their first ids."""
    archives = {}
    for set_name in sorted(os.listdir(folder)):
        assert set_name in SETS, "no set is named %r" % set_name
        if set_name in skip:
            continue
        data = bytearray()
        entries = {}
        stored = {}
        for file_name in sorted(os.listdir(os.path.join(folder, set_name)), key=lambda n: int(n, 16)):
            with open(os.path.join(folder, set_name, file_name), "rb") as f:
                payload = f.read()
            offset = stored.get(payload)
            if offset is None:
                offset = stored[payload] = len(data)
                data += payload
            entries[int(file_name, 16)] = (offset, len(payload))
        archives[set_name] = (bytes(data), entries)
    return archives


def main(folders, resources=None):
    music = read_payloads(resources, "audiostreams") if resources else []
    audio, audio_entries = stream_archive([("silence", b"\0" * SILENCE_BYTES)], music)
    movie_specs = list(make_movies.MOVIES)
    sample_ids = {}
    if resources:
        movie_specs += [spec for _, spec in make_movies.SAMPLE_MOVIES]
        sample_ids = {spec[0]: movie_id for movie_id, spec in make_movies.SAMPLE_MOVIES}
    movies, movie_list = make_movies.archive(movie_specs)
    movie_entries = {sample_ids.get(name, identifier_id(name)): (offset, size) for name, offset, size in movie_list}
    filled = {"audiostreams": audio_entries, "movies": movie_entries}
    extra = read_resources(resources, skip=("audiostreams",)) if resources else {}
    for set_name, (_, entries) in extra.items():
        assert set_name not in filled, "set %r is filled twice" % set_name
        filled[set_name] = entries
    tables = [(name, table(filled.get(name, {}))) for name in SETS]
    index = index_file(tables)
    for folder in folders:
        data = os.path.join(folder, "data")
        os.makedirs(data, exist_ok=True)
        with open(os.path.join(data, "index.ind"), "wb") as f:
            f.write(index)
        with open(os.path.join(data, "audiostr.arc"), "wb") as f:
            f.write(audio)
        with open(os.path.join(data, "movies.arc"), "wb") as f:
            f.write(movies)
        for set_name, (payload, _) in extra.items():
            with open(os.path.join(data, set_name[:8] + ".arc"), "wb") as f:
                f.write(payload)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    resources = None
    if args[:1] == ["--resources"]:
        if len(args) < 2:
            sys.exit("usage: make_disc_index.py [--resources DIR] [DISC_FOLDER ...]")
        resources = args[1]
        args = args[2:]
    main(args or [os.path.join(root, "disc"), os.path.join(root, "tests", "data", "disc")], resources)
