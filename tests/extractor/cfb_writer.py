#!/usr/bin/python3
"""Writes Compound File Binary files (version 3, 512-byte sectors) for the extractor tests.

  cfb_writer.py CASE OUTPUT     writes the test file CASE (see CASES) to OUTPUT
  cfb_writer.py large OUTPUT N  writes one stream "Large" of N MiB (for the benchmark)

A file is described as a tree: a dict maps names to bytes (a stream) or to a dict (a
storage). Streams below the mini stream cutoff (4096 bytes) go to the mini stream. Siblings
are ordered by name length, then by UTF-16 code units (case-sensitive). The writer also
returns where things went, so that the damaged cases can break exactly one structure.
"""
import random
import struct
import sys

SECTOR = 512
MINI = 64
CUTOFF = 4096
FREE, END, FATSECT, DIFSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC
NOSTREAM = 0xFFFFFFFF


def pattern(size, seed):
    """`size` bytes that differ at every offset and between seeds."""
    out = bytearray(size)
    for i in range(0, size, 4):
        out[i:i + 4] = struct.pack('<I', (i * 2654435761 + seed * 97) & 0xFFFFFFFF)
    return bytes(out[:size])


class Entry:
    def __init__(self, name, kind, data=b'', children=None):
        self.name, self.kind, self.data = name, kind, data
        self.children = children or []
        self.left = self.right = self.child = NOSTREAM
        self.start, self.size, self.id = END, 0, 0


def key(entry):
    units = entry.name.encode('utf-16-le')
    return (len(units), [units[i] | units[i + 1] << 8 for i in range(0, len(units), 2)])


def build_entries(tree):
    root = Entry('Root Entry', 5)
    order = [root]

    def add(parent, node):
        for name, value in node.items():
            if isinstance(value, dict):
                child = Entry(name, 1)
                parent.children.append(child)
                order.append(child)
                add(child, value)
            else:
                child = Entry(name, 2, value)
                parent.children.append(child)
                order.append(child)
    add(root, tree)
    for i, entry in enumerate(order):
        entry.id = i

    def balance(items):
        if not items:
            return NOSTREAM
        mid = len(items) // 2
        items[mid].left = balance(items[:mid])
        items[mid].right = balance(items[mid + 1:])
        return items[mid].id
    for entry in order:
        entry.child = balance(sorted(entry.children, key=key))
    return order


def write(tree, difat_min=0):
    """The file's bytes and a layout dict (sector numbers of each structure)."""
    entries = build_entries(tree)
    sectors = []          # 512-byte payloads, in sector order
    fat = []              # next-sector values, one per sector
    layout = {'streams': {}}

    def chain(data):
        if not data:
            return END
        first = len(sectors)
        count = (len(data) + SECTOR - 1) // SECTOR
        for i in range(count):
            sectors.append(data[i * SECTOR:(i + 1) * SECTOR].ljust(SECTOR, b'\0'))
            fat.append(first + i + 1 if i + 1 < count else END)
        return first

    mini_stream, minifat = bytearray(), []
    for entry in entries[1:]:
        if entry.kind != 2:
            continue
        entry.size = len(entry.data)
        if entry.size >= CUTOFF:
            entry.start = chain(entry.data)
        elif entry.size:
            first = len(mini_stream) // MINI
            count = (entry.size + MINI - 1) // MINI
            mini_stream += entry.data.ljust(count * MINI, b'\0')
            minifat += [first + i + 1 if i + 1 < count else END for i in range(count)]
            entry.start = first
        layout['streams'][entry.name] = (entry.start, entry.size)
    root = entries[0]
    root.start = chain(bytes(mini_stream)) if mini_stream else END
    root.size = len(mini_stream)
    layout['mini_container'] = root.start
    minifat_bytes = b''.join(struct.pack('<I', v) for v in minifat)
    first_minifat = chain(minifat_bytes) if minifat else END
    layout['minifat'] = first_minifat

    directory = bytearray()
    for entry in entries:
        name = entry.name.encode('utf-16-le') + b'\0\0'
        directory += name.ljust(64, b'\0')
        directory += struct.pack('<HBBIII', len(name), entry.kind, 1, entry.left, entry.right,
                                 entry.child)
        directory += b'\0' * 16 + b'\0' * 4 + b'\0' * 16
        directory += struct.pack('<IQ', entry.start, entry.size)
    directory = bytes(directory.ljust(-(-len(directory) // SECTOR) * SECTOR, b'\0'))
    first_directory = chain(directory)
    layout['directory'] = first_directory
    layout['entries'] = {entry.name: entry.id for entry in entries}

    data_count = len(sectors)
    fat_count, difat_count = 1, 0
    while True:
        difat_count = max(difat_min, -(-max(0, fat_count - 109) // 127))
        if fat_count * 128 >= data_count + fat_count + difat_count:
            break
        fat_count += 1
    fat_sectors = list(range(data_count, data_count + fat_count))
    difat_sectors = list(range(data_count + fat_count, data_count + fat_count + difat_count))
    fat += [FATSECT] * fat_count + [DIFSECT] * difat_count
    fat += [FREE] * (fat_count * 128 - len(fat))
    fat_bytes = b''.join(struct.pack('<I', v) for v in fat)
    for i in range(fat_count):
        sectors.append(fat_bytes[i * SECTOR:(i + 1) * SECTOR])
    listed = fat_sectors[109:]
    for i, sector in enumerate(difat_sectors):
        part = listed[i * 127:(i + 1) * 127]
        part += [FREE] * (127 - len(part))
        nxt = difat_sectors[i + 1] if i + 1 < len(difat_sectors) else END
        sectors.append(b''.join(struct.pack('<I', v) for v in part + [nxt]))
    layout['fat'] = fat_sectors
    layout['difat'] = difat_sectors

    header = bytearray(512)
    header[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
    struct.pack_into('<HHHHH', header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIIII', header, 0x28, 0, fat_count, first_directory, 0, CUTOFF,
                     first_minifat, (len(minifat_bytes) + SECTOR - 1) // SECTOR,
                     difat_sectors[0] if difat_sectors else END, difat_count)
    head = fat_sectors[:109] + [FREE] * (109 - min(109, fat_count))
    struct.pack_into('<109I', header, 0x4C, *head)
    return bytes(header) + b''.join(sectors), layout


def sector_offset(n):
    return (n + 1) * SECTOR


def put_u32(data, offset, value):
    data[offset:offset + 4] = struct.pack('<I', value)


def fat_entry_offset(layout, sector):
    return sector_offset(layout['fat'][sector // 128]) + 4 * (sector % 128)


def entry_offset(layout, name):
    return sector_offset(layout['directory']) + 128 * layout['entries'][name]


BASIC = {'WordDocument': pattern(5000, 1), 'Small': pattern(700, 2),
         'Storage': {'Inner': pattern(100, 3), 'Deep': {'Leaf': pattern(9000, 4)}},
         '1Table': pattern(4096, 5), 'Edge': pattern(4095, 6), 'Empty': b''}


def case_basic():
    return write(BASIC)


def case_cutoff():
    data, layout = write({'Mini': pattern(4095, 7), 'Regular': pattern(4096, 8)})
    return data, layout


def case_cutoff_broken_minifat():
    data, layout = case_cutoff()
    data = bytearray(data)
    # Every MiniFAT entry now ends the chain at once.
    for i in range(64):
        put_u32(data, sector_offset(layout['minifat']) + 4 * i, END)
    return bytes(data), layout


def case_big():
    return write({'Big': pattern(7864320, 9), 'After': pattern(300, 10)})


def case_fragmented():
    """'Frag' (300 sectors and a part of one) stored as runs of 1 to 40 consecutive sectors
    in shuffled order, so that its chain jumps back and forth; 'Whole' stays in one run."""
    data, layout = write({'Frag': pattern(300 * SECTOR + 123, 12), 'Whole': pattern(20000, 13)})
    data = bytearray(data)
    original = bytes(data)
    start, size = layout['streams']['Frag']
    count = -(-size // SECTOR)
    rng = random.Random(96)
    runs, i = [], 0
    while i < count:
        n = rng.randint(1, 40)
        runs.append(list(range(i, min(count, i + n))))
        i += n
    rng.shuffle(runs)
    # Logical sector -> the sector that now holds it.
    physical = {}
    for slot, logical in enumerate(s for run in runs for s in run):
        physical[logical] = start + slot
    for logical in range(count):
        source, target = sector_offset(start + logical), sector_offset(physical[logical])
        data[target:target + SECTOR] = original[source:source + SECTOR]
        put_u32(data, fat_entry_offset(layout, physical[logical]),
                physical[logical + 1] if logical + 1 < count else END)
    put_u32(data, entry_offset(layout, 'Frag') + 0x74, physical[0])
    return bytes(data), layout


def mutate(tree, change, **options):
    data, layout = write(tree, **options)
    data = bytearray(data)
    change(data, layout)
    return bytes(data), layout


def fat_loop(data, layout):
    start, size = layout['streams']['WordDocument']
    last = start + (size - 1) // SECTOR
    put_u32(data, fat_entry_offset(layout, last), start)


def directory_loop(data, layout):
    # The directory chain's only sector points to itself.
    put_u32(data, fat_entry_offset(layout, layout['directory']), layout['directory'])


def sibling_cycle(data, layout):
    # Every root-level entry's right link points at the root's child.
    root_child = struct.unpack_from('<I', data, entry_offset(layout, 'Root Entry') + 0x4C)[0]
    for name in ('WordDocument', 'Small', 'Storage', '1Table', 'Edge', 'Empty'):
        put_u32(data, entry_offset(layout, name) + 0x48, root_child)
        put_u32(data, entry_offset(layout, name) + 0x44, root_child)


def name_length(value):
    def change(data, layout):
        for name in ('WordDocument', 'Small', 'Storage', '1Table', 'Edge', 'Empty'):
            struct.pack_into('<H', data, entry_offset(layout, name) + 0x40, value)
    return change


def sector_shift_12(data, layout):
    struct.pack_into('<H', data, 0x1E, 12)


def child_out_of_range(data, layout):
    put_u32(data, entry_offset(layout, 'Root Entry') + 0x4C, 0xFFFFFFF0)


def difat_loop(data, layout):
    sector = layout['difat'][0]
    put_u32(data, sector_offset(sector), FREE)  # FAT sector 109 is not in the DIFAT
    put_u32(data, sector_offset(sector) + 508, sector)


def difat_past_end(data, layout):
    struct.pack_into('<I', data, 0x44, 0x00FFFFF0)


def fat_past_end(data, layout):
    start, _ = layout['streams']['WordDocument']
    put_u32(data, fat_entry_offset(layout, start), 0x00FFFFF0)


def header_only():
    data, layout = case_basic()
    return data[:512], layout


def with_header(offset, fmt, value):
    def make():
        data, layout = case_basic()
        data = bytearray(data)
        struct.pack_into(fmt, data, offset, value)
        return bytes(data), layout
    return make


def old_signature():
    data, layout = case_basic()
    return bytes.fromhex('0E11FC0DD0CF11E0') + data[8:], layout


CASES = {
    'basic': case_basic,
    'cutoff': case_cutoff,
    'cutoff-broken-minifat': case_cutoff_broken_minifat,
    'big': case_big,
    'fragmented': case_fragmented,
    'short': lambda: (case_basic()[0][:511], None),
    'header-only': header_only,
    'old-signature': old_signature,
    'version-4': with_header(0x28, '<I', 1),
    'reserved-word': with_header(0x22, '<H', 1),
    'reserved-dword': with_header(0x24, '<I', 1),
    'byte-order': with_header(0x1C, '<H', 0xFEFF),
    'sector-shift-12': lambda: mutate(BASIC, sector_shift_12),
    'mini-shift-7': with_header(0x20, '<H', 7),
    'not-cfb': lambda: (b'PK\x03\x04' + b'\0' * 1020, None),
    'fat-loop': lambda: mutate(BASIC, fat_loop),
    'directory-loop': lambda: mutate(BASIC, directory_loop),
    'sibling-cycle': lambda: mutate(BASIC, sibling_cycle),
    'name-length-200': lambda: mutate(BASIC, name_length(200)),
    'name-length-3': lambda: mutate(BASIC, name_length(3)),
    'child-out-of-range': lambda: mutate(BASIC, child_out_of_range),
    'difat-loop': lambda: mutate({'Big': pattern(7864320, 9)}, difat_loop),
    'difat-past-end': lambda: mutate({'Big': pattern(7864320, 9)}, difat_past_end),
    'fat-past-end': lambda: mutate(BASIC, fat_past_end),
}

def case_large(megabytes):
    """One stream 'Large' of `megabytes` MiB (a repeated pattern: quick to make)."""
    block = pattern(1 << 20, 11)
    return write({'Large': block * megabytes})


if __name__ == '__main__':
    name, output = sys.argv[1], sys.argv[2]
    if name == 'large':
        data, _ = case_large(int(sys.argv[3]))
    else:
        data, _ = CASES[name]()
    with open(output, 'wb') as out:
        out.write(data)
