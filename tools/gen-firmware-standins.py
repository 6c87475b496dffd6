#!/usr/bin/env python3
"""Writes the development stand-ins for the three firmware images (155, 157, 161) as Intel HEX.

The real releases are supplied at build time (HEXLIFT_FIRMWARE_DIR). These stand-ins carry the
same shape: line counts, flash ranges, record sizes and alignment, extended linear address records,
boot-flash records and info texts, with pseudo-random contents from a fixed seed so that their
CRCs are not trivial. The output is the same on every run.

    tools/gen-firmware-standins.py [OUTPUT_DIR]           (default: resources/firmware)
    tools/gen-firmware-standins.py --small [OUTPUT_DIR]   (default: fuzz/firmware) a few dozen
        records each, with the same info texts in the same areas of flash, for the wizard fuzzer
"""
import os
import sys

MASK64 = (1 << 64) - 1


class SplitMix64:
    """A PRNG of our own, so that the output never depends on the Python version."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n


INFO_ADDRESS = 0x1D008000

IMAGES = [
    # id, seed, total lines, program flash [begin, end), info text, boot-flash segments,
    # order of the sections in the file
    dict(id=155, seed=0x155155, lines=3931, begin=0x1D007180, end=0x1D016B80,
         info="System=R482 Version=1.4_161207 Manufacturer=Quenzel",
         boot=[(0x1FC00BE4, 0x1FC00C00)], layout=["program", "boot"]),
    dict(id=157, seed=0x157157, lines=1717, begin=0x1D007180, end=0x1D00E458,
         info="System=Bootloader_Agent Version=100.1 Manufacturer=Quenzel",
         boot=[(0x1FC00BF0, 0x1FC00C00), (0x1FC00BE8, 0x1FC00BF0)], layout=["program", "boot"]),
    # The bootloader: its start-up code in boot flash comes first, its configuration words last.
    dict(id=161, seed=0x161161, lines=1784, begin=0x1D000180, end=0x1D006C58, info=None,
         boot=[(0x1FC00000, 0x1FC001F8), (0x1FC00200, 0x1FC00480)],
         config=[(0x1FC00BF0, 0x1FC00C00)], layout=["boot", "program", "config"]),
]


def pieces(segments):
    """Splits address ranges into records that never cross a 16-byte boundary."""
    for begin, end in segments:
        address = begin
        while address < end:
            stop = min((address // 16 + 1) * 16, end)
            yield address, stop - address
            address = stop


def runs(covered, base):
    """The covered 4-byte words as [begin, end) address ranges."""
    result, start = [], None
    for i, on in enumerate(covered + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            result.append((base + 4 * start, base + 4 * i))
            start = None
    return result


def program_segments(image, rng, records_wanted):
    """Leaves gaps in the program range until it splits into exactly records_wanted records."""
    begin, end = image["begin"], image["end"]
    covered = [True] * ((end - begin) // 4)
    protected = set()
    if image["info"]:
        first = (INFO_ADDRESS - 16 - begin) // 4
        protected.update(range(first, first + 24))

    def count():
        return sum(1 for _ in pieces(runs(covered, begin)))

    def uncover(words):
        if any(w in protected for w in words):
            return
        for w in words:
            covered[w] = False

    first_block = (begin + 63) // 16 * 16  # keep the first and the last records in place
    blocks = (end - 64 - first_block) // 16

    # Larger gaps between sections, some not ending on a 16-byte boundary.
    target = records_wanted - 8 - rng.below(16)
    while (excess := count() - target) > 0:
        start = (first_block - begin) // 4 + 4 * rng.below(blocks) + rng.below(4)
        size = 4 * (1 + rng.below(min(24, excess))) - rng.below(4)
        uncover(range(start, min(start + size, len(covered) - 16)))
    # Single words left out inside a 16-byte block each add exactly one record.
    while count() < records_wanted:
        block = (first_block - begin) // 4 + 4 * rng.below(blocks)
        if all(covered[block:block + 4]):
            uncover([block + 1 + rng.below(2)])
    if count() != records_wanted:
        sys.exit(f"image {image['id']}: {count()} records, wanted {records_wanted}")
    return runs(covered, begin)


def record_line(count, address, rtype, data):
    body = bytes([count, (address >> 8) & 0xFF, address & 0xFF, rtype]) + bytes(data)
    checksum = (-sum(body)) & 0xFF
    return ":" + (body + bytes([checksum])).hex().upper() + "\r\n"


def linear_address(upper):
    return record_line(2, 0, 0x04, [upper >> 8, upper & 0xFF])


def records_text(segments, contents, upper):
    """The lines for segments, preceded by an extended linear address record when needed."""
    lines = []
    for address, size in pieces(segments):
        if address >> 16 != upper:
            upper = address >> 16
            lines.append(linear_address(upper))
        data = [contents.get(address + i, 0xFF) for i in range(size)]
        lines.append(record_line(size, address & 0xFFFF, 0x00, data))
    return lines, upper


def build(image):
    rng = SplitMix64(image["seed"])
    boot_segments = image["boot"] + image.get("config", [])
    boot_records = sum(1 for _ in pieces(boot_segments))
    # Extended linear address records: one per 64 KiB page entered, and 0x0000 before the end.
    pages = {a >> 16 for a in range(image["begin"], image["end"], 0x10000)} | {
        (image["end"] - 1) >> 16}
    boot_pages = 2 if "config" in image else 1
    records_wanted = image["lines"] - 1 - 1 - len(pages) - boot_pages - boot_records
    program = program_segments(image, rng, records_wanted)

    contents = {}
    for begin, end in program + boot_segments:
        for address in range(begin, end):
            contents[address] = rng.below(256)
    if image["info"]:
        text = image["info"].encode("ascii") + b"\0"
        for i, b in enumerate(text + bytes(-len(text) % 4)):
            contents[INFO_ADDRESS + i] = b

    # The info text's section comes first, as a linker places constant data apart from code.
    info_end = INFO_ADDRESS + 64
    info_first = [s for s in program if s[0] < info_end and s[1] > INFO_ADDRESS - 16]
    program = info_first + [s for s in program if s not in info_first]

    lines, upper = [], None
    sections = {"program": program, "boot": image["boot"], "config": image.get("config", [])}
    for name in image["layout"]:
        section_lines, upper = records_text(sections[name], contents, upper)
        lines += section_lines
    lines.append(linear_address(0x0000))
    lines.append(":00000001FF\r\n")
    if len(lines) != image["lines"]:
        sys.exit(f"image {image['id']}: {len(lines)} lines, wanted {image['lines']}")
    return "".join(lines)


def build_small(image):
    """The same image in a few dozen records: program flash from the start of its range and
    around the info text, boot flash as in the full image. For the wizard fuzzer, whose runs then
    take milliseconds."""
    rng = SplitMix64(image["seed"])
    begin = image["begin"]
    program = [(begin, begin + 0x80)]
    if image["info"]:
        program.append((INFO_ADDRESS, INFO_ADDRESS + 0x60))
    boot = [(b, min(e, b + 0x20)) for b, e in image["boot"] + image.get("config", [])]
    contents = {}
    for seg_begin, seg_end in program + boot:
        for address in range(seg_begin, seg_end):
            contents[address] = rng.below(256)
    if image["info"]:
        text = image["info"].encode("ascii") + b"\0"
        for i, b in enumerate(text):
            contents[INFO_ADDRESS + i] = b
    lines, upper = records_text(program + boot, contents, None)
    return "".join(lines) + linear_address(0x0000) + ":00000001FF\r\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    small = "--small" in args
    args = [a for a in args if a != "--small"]
    default = os.path.join(root, "fuzz", "firmware") if small else os.path.join(
        root, "resources", "firmware")
    out = args[0] if args else default
    os.makedirs(out, exist_ok=True)
    for image in IMAGES:
        with open(os.path.join(out, f"{image['id']}.hex"), "w", newline="") as f:
            f.write(build_small(image) if small else build(image))


if __name__ == "__main__":
    main()
