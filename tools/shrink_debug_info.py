#!/usr/bin/env python3
"""Keeps in a Windows executable (PE32+, DWARF 5 from mingw-w64's GCC) only what crash reports read.

    shrink_debug_info.py INPUT.exe OUTPUT.exe

A crash report's stack trace comes from libbacktrace, through Boost.Stacktrace: the function's
name from the COFF symbol table (Boost asks the symbol table last, and its answer replaces the
debug information's), and the file and line from the DWARF line table, moved to the outermost
caller when the address is in inlined code (Boost keeps the last of libbacktrace's answers, which
is the function that the inlined code was inlined into). So for each compilation unit this works
out what libbacktrace answers for every address, with the unit's functions and inlined calls, and
writes that as the unit's line table; the compilation units keep only their address ranges, name
and line table. The symbol table keeps the symbols of functions, the only ones libbacktrace reads.
Everything else (the functions' and inlined calls' entries, which are most of the size, the other
symbols, and the sections nothing reads) goes. libbacktrace then gives the same function, file
and line for every address as it did for the input; tests/packaging/windows checks that for
every address of the code.

The output depends on the input's bytes alone: the same input gives the same output, wherever
and whenever it runs. It refuses (status 1, nothing written) input it does not understand, rather
than writing an executable whose reports would be wrong.
"""

import os
import struct
import sys

# DWARF constants (DWARF 5, section 7).
DW_TAG_compile_unit = 0x11
DW_TAG_inlined_subroutine = 0x1D
DW_TAG_subprogram = 0x2E
DW_TAG_entry_point = 0x03
DW_TAG_skeleton_unit = 0x4A

DW_AT_name = 0x03
DW_AT_stmt_list = 0x10
DW_AT_low_pc = 0x11
DW_AT_high_pc = 0x12
DW_AT_comp_dir = 0x1B
DW_AT_abstract_origin = 0x31
DW_AT_specification = 0x47
DW_AT_ranges = 0x55
DW_AT_call_file = 0x58
DW_AT_call_line = 0x59
DW_AT_str_offsets_base = 0x72
DW_AT_addr_base = 0x73
DW_AT_rnglists_base = 0x74
DW_AT_linkage_name = 0x6E
DW_AT_MIPS_linkage_name = 0x2007

DW_FORM_addr = 0x01
DW_FORM_block2 = 0x03
DW_FORM_block4 = 0x04
DW_FORM_data2 = 0x05
DW_FORM_data4 = 0x06
DW_FORM_data8 = 0x07
DW_FORM_string = 0x08
DW_FORM_block = 0x09
DW_FORM_block1 = 0x0A
DW_FORM_data1 = 0x0B
DW_FORM_flag = 0x0C
DW_FORM_sdata = 0x0D
DW_FORM_strp = 0x0E
DW_FORM_udata = 0x0F
DW_FORM_ref_addr = 0x10
DW_FORM_ref1 = 0x11
DW_FORM_ref2 = 0x12
DW_FORM_ref4 = 0x13
DW_FORM_ref8 = 0x14
DW_FORM_ref_udata = 0x15
DW_FORM_indirect = 0x16
DW_FORM_sec_offset = 0x17
DW_FORM_exprloc = 0x18
DW_FORM_flag_present = 0x19
DW_FORM_strx = 0x1A
DW_FORM_addrx = 0x1B
DW_FORM_ref_sup4 = 0x1C
DW_FORM_strp_sup = 0x1D
DW_FORM_data16 = 0x1E
DW_FORM_line_strp = 0x1F
DW_FORM_ref_sig8 = 0x20
DW_FORM_implicit_const = 0x21
DW_FORM_loclistx = 0x22
DW_FORM_rnglistx = 0x23
DW_FORM_ref_sup8 = 0x24
DW_FORM_strx1 = 0x25
DW_FORM_strx2 = 0x26
DW_FORM_strx3 = 0x27
DW_FORM_strx4 = 0x28
DW_FORM_addrx1 = 0x29
DW_FORM_addrx2 = 0x2A
DW_FORM_addrx3 = 0x2B
DW_FORM_addrx4 = 0x2C

DW_UT_compile = 0x01
DW_UT_type = 0x02
DW_UT_partial = 0x03
DW_UT_skeleton = 0x04
DW_UT_split_compile = 0x05
DW_UT_split_type = 0x06

DW_LNS_copy = 1
DW_LNS_advance_pc = 2
DW_LNS_advance_line = 3
DW_LNS_set_file = 4
DW_LNS_set_column = 5
DW_LNS_negate_stmt = 6
DW_LNS_set_basic_block = 7
DW_LNS_const_add_pc = 8
DW_LNS_fixed_advance_pc = 9
DW_LNS_set_prologue_end = 10
DW_LNS_set_epilogue_begin = 11
DW_LNS_set_isa = 12
DW_LNE_end_sequence = 1
DW_LNE_set_address = 2
DW_LNE_define_file = 3
DW_LNE_set_discriminator = 4
DW_LNCT_path = 1
DW_LNCT_directory_index = 2

DW_RLE_end_of_list = 0
DW_RLE_base_addressx = 1
DW_RLE_startx_endx = 2
DW_RLE_startx_length = 3
DW_RLE_offset_pair = 4
DW_RLE_base_address = 5
DW_RLE_start_end = 6
DW_RLE_start_length = 7

MASK64 = (1 << 64) - 1
NO_ADDRESS = MASK64  # libbacktrace's end-of-table marker, (uintptr_t) -1


class Refused(Exception):
    pass


# ---- values as libbacktrace's read_attribute gives them (its enum attr_val_encoding) ----

ADDRESS, ADDRESS_INDEX, UINT, SINT, STRING, STRING_INDEX, REF_UNIT, REF_INFO, REF_SECTION, RNGLISTS_INDEX, OTHER = range(11)


def uleb(data, pos):
    result = 0
    shift = 0
    while True:
        byte = data[pos]
        pos += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return result, pos


def sleb(data, pos):
    result = 0
    shift = 0
    while True:
        byte = data[pos]
        pos += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            if byte & 0x40:
                result -= 1 << shift
            return result, pos


def cstring(data, pos):
    end = data.index(b"\0", pos)
    return data[pos:end], end + 1


def put_uleb(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def put_sleb(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if (value == 0 and not byte & 0x40) or (value == -1 and byte & 0x40):
            out.append(byte)
            return bytes(out)
        out.append(byte | 0x80)


def backtrace_qsort(items, key_compare):
    """libbacktrace's own sort (sort.c), so that elements it finds equal end in its order."""

    def sort(lo, count):
        while count >= 2:
            mid_at = lo + count // 2
            items[lo], items[mid_at] = items[mid_at], items[lo]
            mid = 0
            pivot = items[lo]
            for i in range(1, count):
                if key_compare(pivot, items[lo + i]) > 0:
                    mid += 1
                    if i != mid:
                        items[lo + mid], items[lo + i] = items[lo + i], items[lo + mid]
            if mid > 0:
                items[lo], items[lo + mid] = items[lo + mid], items[lo]
            if 2 * mid < count:
                sort(lo, mid)
                lo, count = lo + mid + 1, count - (mid + 1)
            else:
                sort(lo + mid + 1, count - (mid + 1))
                count = mid

    sort(0, len(items))


# ---- the PE file ----

class Section:
    def __init__(self, header_name, name, virtual_size, virtual_address, raw_size, raw_pointer, characteristics):
        self.header_name = header_name
        self.name = name
        self.virtual_size = virtual_size
        self.virtual_address = virtual_address
        self.raw_size = raw_size
        self.raw_pointer = raw_pointer
        self.characteristics = characteristics


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise Refused("not a PE file (no MZ header)")
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            raise Refused("not a PE file (no PE signature)")
        self.coff = self.pe + 4
        (self.machine, self.section_count, _, self.symbol_pointer, self.symbol_count, self.optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, self.coff)
        self.optional = self.coff + 20
        magic = struct.unpack_from("<H", data, self.optional)[0]
        if magic != 0x20B:
            raise Refused("not a PE32+ (64-bit) program")
        self.image_base = struct.unpack_from("<Q", data, self.optional + 24)[0]
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", data, self.optional + 32)
        self.section_table = self.optional + self.optional_size
        if self.symbol_pointer:
            strings_at = self.symbol_pointer + 18 * self.symbol_count
            strings_size = struct.unpack_from("<I", data, strings_at)[0]
            self.strings = data[strings_at:strings_at + strings_size]
            if strings_at + strings_size != len(data):
                raise Refused("data after the string table")
        else:
            self.strings = b""
        self.sections = []
        for i in range(self.section_count):
            at = self.section_table + 40 * i
            header_name = data[at:at + 8]
            vsize, vaddr, rsize, rptr = struct.unpack_from("<IIII", data, at + 8)
            characteristics = struct.unpack_from("<I", data, at + 36)[0]
            name = header_name.rstrip(b"\0")
            if name.startswith(b"/"):
                name, _ = cstring(self.strings, int(name[1:]))
            self.sections.append(Section(header_name, name.decode(), vsize, vaddr, rsize, rptr, characteristics))

    def section(self, name):
        for s in self.sections:
            if s.name == name:
                return s
        return None

    def contents(self, name):
        """What libbacktrace reads of a section: the smaller of its virtual and raw sizes."""
        s = self.section(name)
        if s is None:
            return b""
        return self.data[s.raw_pointer:s.raw_pointer + min(s.virtual_size, s.raw_size)]

    def function_symbols(self):
        """The symbol table entries libbacktrace reads (coff_is_function_symbol), in their order,
        as (name, value, section number, type, storage class)."""
        symbols = []
        i = 0
        while i < self.symbol_count:
            at = self.symbol_pointer + 18 * i
            raw_name = self.data[at:at + 8]
            value, section, kind, storage, aux = struct.unpack_from("<IhHBB", self.data, at + 8)
            if (kind >> 4) == 2 and section > 0:
                if raw_name[:4] == b"\0\0\0\0":
                    name, _ = cstring(self.strings, struct.unpack_from("<I", raw_name, 4)[0])
                else:
                    name = raw_name.rstrip(b"\0")
                symbols.append((name, value, section, kind, storage))
            i += 1 + aux
        return symbols


def pe_checksum(data, checksum_at):
    total = 0
    length = len(data)
    padded = data + (b"\0" if length % 2 else b"")
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    # The field itself counts as zero.
    total -= struct.unpack_from("<H", data, checksum_at)[0] + struct.unpack_from("<H", data, checksum_at + 2)[0]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + length) & 0xFFFFFFFF


# ---- DWARF as libbacktrace reads it ----

class Sections:
    def __init__(self, pe):
        self.info = pe.contents(".debug_info")
        self.abbrev = pe.contents(".debug_abbrev")
        self.line = pe.contents(".debug_line")
        self.str = pe.contents(".debug_str")
        self.line_str = pe.contents(".debug_line_str")
        self.addr = pe.contents(".debug_addr")
        self.str_offsets = pe.contents(".debug_str_offsets")
        self.ranges = pe.contents(".debug_ranges")
        self.rnglists = pe.contents(".debug_rnglists")


class Abbrev:
    __slots__ = ("tag", "has_children", "attrs")

    def __init__(self, tag, has_children, attrs):
        self.tag = tag
        self.has_children = has_children
        self.attrs = attrs


def read_abbrevs(data, offset):
    abbrevs = {}
    pos = offset
    while True:
        code, pos = uleb(data, pos)
        if code == 0:
            return abbrevs
        tag, pos = uleb(data, pos)
        has_children = data[pos] != 0
        pos += 1
        attrs = []
        while True:
            name, pos = uleb(data, pos)
            form, pos = uleb(data, pos)
            implicit = 0
            if form == DW_FORM_implicit_const:
                implicit, pos = sleb(data, pos)
            if name == 0 and form == 0:
                break
            attrs.append((name, form, implicit & MASK64))
        abbrevs[code] = Abbrev(tag, has_children, attrs)


class Unit:
    def __init__(self):
        self.low_offset = 0
        self.high_offset = 0
        self.data_start = 0      # where the first DIE is, in .debug_info
        self.data_end = 0
        self.version = 5
        self.is_dwarf64 = False
        self.addrsize = 8
        self.abbrevs = {}
        self.str_offsets_base = 0
        self.addr_base = 0
        self.rnglists_base = 0
        self.lineoff = 0
        self.has_lineoff = False
        self.name = None
        self.comp_dir = None
        self.addrs = []          # the unit's address ranges, in the order libbacktrace adds them


class Reader:
    def __init__(self, sections):
        self.s = sections
        self.units = []
        self.name_cache = {}

    # read_attribute: returns (encoding, value, new position)
    def attribute(self, form, implicit, pos, u, d=None):
        if d is None:
            d = self.s.info
        if form == DW_FORM_addr:
            return ADDRESS, int.from_bytes(d[pos:pos + u.addrsize], "little"), pos + u.addrsize
        if form == DW_FORM_data1 or form == DW_FORM_flag:
            return UINT, d[pos], pos + 1
        if form == DW_FORM_data2:
            return UINT, struct.unpack_from("<H", d, pos)[0], pos + 2
        if form == DW_FORM_data4:
            return UINT, struct.unpack_from("<I", d, pos)[0], pos + 4
        if form == DW_FORM_data8:
            return UINT, struct.unpack_from("<Q", d, pos)[0], pos + 8
        if form == DW_FORM_udata:
            v, pos = uleb(d, pos)
            return UINT, v, pos
        if form == DW_FORM_sdata:
            v, pos = sleb(d, pos)
            return SINT, v, pos
        if form == DW_FORM_string:
            v, pos = cstring(d, pos)
            return STRING, v, pos
        if form == DW_FORM_strp or form == DW_FORM_line_strp:
            size = 8 if u.is_dwarf64 else 4
            offset = int.from_bytes(d[pos:pos + size], "little")
            table = self.s.str if form == DW_FORM_strp else self.s.line_str
            if offset >= len(table):
                raise Refused("string offset out of range")
            v, _ = cstring(table, offset)
            return STRING, v, pos + size
        if form in (DW_FORM_ref1, DW_FORM_ref2, DW_FORM_ref4, DW_FORM_ref8):
            size = {DW_FORM_ref1: 1, DW_FORM_ref2: 2, DW_FORM_ref4: 4, DW_FORM_ref8: 8}[form]
            return REF_UNIT, int.from_bytes(d[pos:pos + size], "little"), pos + size
        if form == DW_FORM_ref_udata:
            v, pos = uleb(d, pos)
            return REF_UNIT, v, pos
        if form == DW_FORM_ref_addr:
            size = u.addrsize if u.version == 2 else (8 if u.is_dwarf64 else 4)
            return REF_INFO, int.from_bytes(d[pos:pos + size], "little"), pos + size
        if form == DW_FORM_sec_offset:
            size = 8 if u.is_dwarf64 else 4
            return REF_SECTION, int.from_bytes(d[pos:pos + size], "little"), pos + size
        if form == DW_FORM_flag_present:
            return UINT, 1, pos
        if form == DW_FORM_implicit_const:
            return UINT, implicit, pos
        if form == DW_FORM_exprloc or form == DW_FORM_block:
            n, pos = uleb(d, pos)
            return OTHER, None, pos + n
        if form == DW_FORM_block1:
            return OTHER, None, pos + 1 + d[pos]
        if form == DW_FORM_block2:
            return OTHER, None, pos + 2 + struct.unpack_from("<H", d, pos)[0]
        if form == DW_FORM_block4:
            return OTHER, None, pos + 4 + struct.unpack_from("<I", d, pos)[0]
        if form == DW_FORM_data16:
            return OTHER, None, pos + 16
        if form == DW_FORM_ref_sig8:
            return OTHER, None, pos + 8
        if form in (DW_FORM_strx, DW_FORM_strx1, DW_FORM_strx2, DW_FORM_strx3, DW_FORM_strx4):
            if form == DW_FORM_strx:
                v, pos = uleb(d, pos)
            else:
                size = {DW_FORM_strx1: 1, DW_FORM_strx2: 2, DW_FORM_strx3: 3, DW_FORM_strx4: 4}[form]
                v, pos = int.from_bytes(d[pos:pos + size], "little"), pos + size
            return STRING_INDEX, v, pos
        if form in (DW_FORM_addrx, DW_FORM_addrx1, DW_FORM_addrx2, DW_FORM_addrx3, DW_FORM_addrx4):
            if form == DW_FORM_addrx:
                v, pos = uleb(d, pos)
            else:
                size = {DW_FORM_addrx1: 1, DW_FORM_addrx2: 2, DW_FORM_addrx3: 3, DW_FORM_addrx4: 4}[form]
                v, pos = int.from_bytes(d[pos:pos + size], "little"), pos + size
            return ADDRESS_INDEX, v, pos
        if form == DW_FORM_ref_sup4:
            return REF_SECTION, struct.unpack_from("<I", d, pos)[0], pos + 4
        if form == DW_FORM_ref_sup8:
            return REF_SECTION, struct.unpack_from("<Q", d, pos)[0], pos + 8
        if form == DW_FORM_loclistx:
            v, pos = uleb(d, pos)
            return REF_SECTION, v, pos
        if form == DW_FORM_rnglistx:
            v, pos = uleb(d, pos)
            return RNGLISTS_INDEX, v, pos
        if form == DW_FORM_indirect:
            real, pos = uleb(d, pos)
            if real == DW_FORM_implicit_const:
                raise Refused("DW_FORM_indirect to DW_FORM_implicit_const")
            return self.attribute(real, 0, pos, u, d)
        raise Refused("unknown DWARF form 0x%x" % form)

    def string(self, encoding, value, u):
        """resolve_string: the string, or None where libbacktrace finds none."""
        if encoding == STRING:
            return value
        if encoding == STRING_INDEX:
            size = 8 if u.is_dwarf64 else 4
            at = value * size + u.str_offsets_base
            if at + size > len(self.s.str_offsets):
                raise Refused("DW_FORM_strx value out of range")
            offset = int.from_bytes(self.s.str_offsets[at:at + size], "little")
            if offset >= len(self.s.str):
                raise Refused("DW_FORM_strx offset out of range")
            return cstring(self.s.str, offset)[0]
        return None

    def addr_index(self, u, index):
        at = u.addr_base + index * u.addrsize
        if at + u.addrsize > len(self.s.addr):
            raise Refused("DW_FORM_addrx value out of range")
        return int.from_bytes(self.s.addr[at:at + u.addrsize], "little")

    # add_ranges and its helpers: the (low, high) pairs in the order libbacktrace adds them
    def ranges(self, u, base, pr):
        if pr.get("low") is not None and pr.get("high") is not None:
            low_enc, low = pr["low"]
            high_enc, high = pr["high"]
            if low_enc == ADDRESS_INDEX:
                low = self.addr_index(u, low)
            if high_enc == ADDRESS_INDEX:
                high = self.addr_index(u, high)
            if high_enc == UINT:
                high = (high + low) & MASK64
            return [(low, high)]
        if pr.get("ranges") is None:
            return []
        is_index, offset = pr["ranges"]
        if u.version < 5:
            return self.ranges_v4(u, base, offset)
        return self.rnglists(u, base, is_index, offset)

    def ranges_v4(self, u, base, offset):
        d = self.s.ranges
        if offset >= len(d):
            raise Refused("ranges offset out of range")
        out = []
        size = u.addrsize
        highest = (1 << (8 * size)) - 1
        pos = offset
        while True:
            low = int.from_bytes(d[pos:pos + size], "little")
            high = int.from_bytes(d[pos + size:pos + 2 * size], "little")
            pos += 2 * size
            if low == 0 and high == 0:
                return out
            if low == highest:
                base = high
            else:
                out.append(((low + base) & MASK64, (high + base) & MASK64))

    def rnglists(self, u, base, is_index, value):
        d = self.s.rnglists
        size = 8 if u.is_dwarf64 else 4
        offset = u.rnglists_base + value * size if is_index else value
        if offset >= len(d):
            raise Refused("rnglists offset out of range")
        pos = offset
        if is_index:
            offset = int.from_bytes(d[pos:pos + size], "little") + u.rnglists_base
            if offset >= len(d):
                raise Refused("rnglists index offset out of range")
            pos = offset
        out = []
        asz = u.addrsize
        while True:
            rle = d[pos]
            pos += 1
            if rle == DW_RLE_end_of_list:
                return out
            if rle == DW_RLE_base_addressx:
                index, pos = uleb(d, pos)
                base = self.addr_index(u, index)
            elif rle == DW_RLE_startx_endx:
                index, pos = uleb(d, pos)
                low = self.addr_index(u, index)
                index, pos = uleb(d, pos)
                high = self.addr_index(u, index)
                out.append((low, high))
            elif rle == DW_RLE_startx_length:
                index, pos = uleb(d, pos)
                low = self.addr_index(u, index)
                length, pos = uleb(d, pos)
                out.append((low, (low + length) & MASK64))
            elif rle == DW_RLE_offset_pair:
                low, pos = uleb(d, pos)
                high, pos = uleb(d, pos)
                out.append(((low + base) & MASK64, (high + base) & MASK64))
            elif rle == DW_RLE_base_address:
                base = int.from_bytes(d[pos:pos + asz], "little")
                pos += asz
            elif rle == DW_RLE_start_end:
                low = int.from_bytes(d[pos:pos + asz], "little")
                high = int.from_bytes(d[pos + asz:pos + 2 * asz], "little")
                pos += 2 * asz
                out.append((low, high))
            elif rle == DW_RLE_start_length:
                low = int.from_bytes(d[pos:pos + asz], "little")
                pos += asz
                length, pos = uleb(d, pos)
                out.append((low, (low + length) & MASK64))
            else:
                raise Refused("unrecognized DW_RLE value %d" % rle)

    # build_address_map
    def read_units(self):
        d = self.s.info
        pos = 0
        while pos < len(d):
            start = pos
            length = struct.unpack_from("<I", d, pos)[0]
            pos += 4
            is_dwarf64 = False
            if length == 0xFFFFFFFF:
                length = struct.unpack_from("<Q", d, pos)[0]
                pos += 8
                is_dwarf64 = True
            elif length >= 0xFFFFFFF0:
                raise Refused("unknown initial length in .debug_info")
            end = pos + length
            version = struct.unpack_from("<H", d, pos)[0]
            pos += 2
            if version < 2 or version > 5:
                raise Refused("unrecognized DWARF version %d" % version)
            unit_type = 0
            if version == 5:
                unit_type = d[pos]
                pos += 1
                if unit_type in (DW_UT_type, DW_UT_split_type):
                    pos = end
                    continue
            u = Unit()
            if version == 5:
                u.addrsize = d[pos]
                pos += 1
            osize = 8 if is_dwarf64 else 4
            abbrev_offset = int.from_bytes(d[pos:pos + osize], "little")
            pos += osize
            u.abbrevs = read_abbrevs(self.s.abbrev, abbrev_offset)
            if version < 5:
                u.addrsize = d[pos]
                pos += 1
            if unit_type in (DW_UT_skeleton, DW_UT_split_compile):
                pos += 8
            if u.addrsize != 8:
                raise Refused("address size %d" % u.addrsize)
            u.low_offset = start
            u.high_offset = end
            u.data_start = pos
            u.data_end = end
            u.version = version
            u.is_dwarf64 = is_dwarf64
            self.find_address_ranges(u, pos, True)
            self.units.append(u)
            pos = end

    def die_attributes(self, u, pos):
        """The DIE at pos: (abbrev, [(name, form, encoding, value)], position after its attributes)."""
        code, pos = uleb(self.s.info, pos)
        if code == 0:
            return None, [], pos
        abbrev = u.abbrevs.get(code)
        if abbrev is None:
            raise Refused("invalid abbreviation code %d" % code)
        values = []
        for name, form, implicit in abbrev.attrs:
            encoding, value, pos = self.attribute(form, implicit, pos, u)
            values.append((name, form, encoding, value))
        return abbrev, values, pos

    def find_address_ranges(self, u, pos, top):
        """find_address_ranges: returns the position after the entries read."""
        while pos < u.data_end:
            abbrev, values, pos = self.die_attributes(u, pos)
            if abbrev is None:
                return pos
            is_unit = abbrev.tag in (DW_TAG_compile_unit, DW_TAG_skeleton_unit)
            pr = {}
            for name, form, encoding, value in values:
                if name in (DW_AT_low_pc, DW_AT_high_pc, DW_AT_ranges):
                    update_pcrange(pr, name, encoding, value)
                elif not is_unit:
                    continue
                elif name == DW_AT_stmt_list and encoding in (UINT, REF_SECTION):
                    u.lineoff = value
                    u.has_lineoff = True
                elif name == DW_AT_name:
                    u.name = (encoding, value)
                elif name == DW_AT_comp_dir:
                    u.comp_dir = (encoding, value)
                elif name == DW_AT_str_offsets_base and encoding == REF_SECTION:
                    u.str_offsets_base = value
                elif name == DW_AT_addr_base and encoding == REF_SECTION:
                    u.addr_base = value
                elif name == DW_AT_rnglists_base and encoding == REF_SECTION:
                    u.rnglists_base = value
            if is_unit:
                u.name = self.string(*u.name, u) if u.name else None
                u.comp_dir = self.string(*u.comp_dir, u) if u.comp_dir else None
            if is_unit or abbrev.tag == DW_TAG_subprogram:
                base = pr["low"][1] if pr.get("low") is not None else 0
                u.addrs.extend(self.ranges(u, base, pr))
                if is_unit and (pr.get("ranges") is not None or
                                (pr.get("low") is not None and pr.get("high") is not None)):
                    # The unit's own ranges cover it: libbacktrace reads no further.
                    return u.data_end
            if abbrev.has_children:
                pos = self.find_address_ranges(u, pos, False)
        return pos

    # read_referenced_name_from_attr / read_referenced_name
    def referenced_name(self, u, encoding, value, form):
        if form == DW_FORM_ref_sig8:
            return None
        if encoding == REF_INFO:
            unit = self.unit_at(value)
            if unit is None:
                return None
            return self.name_at(unit, value - unit.low_offset)
        if encoding in (UINT, REF_UNIT):
            return self.name_at(u, value)
        return None

    def unit_at(self, offset):
        for unit in self.units:
            if unit.low_offset <= offset < unit.high_offset:
                return unit
        return None

    def name_at(self, u, offset):
        key = (u.low_offset, offset)
        if key in self.name_cache:
            return self.name_cache[key]
        header = u.data_start - u.low_offset
        if offset < header or offset - header >= u.data_end - u.data_start:
            raise Refused("abstract origin or declaration reference out of range")
        abbrev, values, _ = self.die_attributes(u, u.low_offset + offset)
        if abbrev is None:
            raise Refused("invalid abstract origin or declaration reference")
        result = None
        for name, form, encoding, value in values:
            if name == DW_AT_name:
                if result is None:
                    result = self.string(encoding, value, u)
            elif name in (DW_AT_linkage_name, DW_AT_MIPS_linkage_name):
                s = self.string(encoding, value, u)
                if s is not None:
                    result = s
                    break
            elif name == DW_AT_specification:
                referenced = self.referenced_name(u, encoding, value, form)
                if referenced is not None:
                    result = referenced
        self.name_cache[key] = result
        return result


def update_pcrange(pr, name, encoding, value):
    if name == DW_AT_low_pc:
        if encoding in (ADDRESS, ADDRESS_INDEX):
            pr["low"] = (encoding, value)
    elif name == DW_AT_high_pc:
        if encoding in (ADDRESS, UINT, ADDRESS_INDEX):
            pr["high"] = (encoding, value)
    elif name == DW_AT_ranges:
        if encoding in (UINT, REF_SECTION):
            pr["ranges"] = (False, value)
        elif encoding == RNGLISTS_INDEX:
            pr["ranges"] = (True, value)


class Function:
    __slots__ = ("name", "caller_file", "caller_line", "addrs")

    def __init__(self):
        self.name = None
        self.caller_file = None   # an index into the unit's file table
        self.caller_line = 0
        self.addrs = []           # the inlined calls in it: sorted [low, high, function]


def add_range(vec, low, high, function):
    """add_function_range, add_unit_addr: merges a range that continues the last one."""
    if vec:
        last = vec[-1]
        if (low == last[1] or low == last[1] + 1) and last[2] is function:
            if high > last[1]:
                last[1] = high
            return
    vec.append([low, high, function])


def function_addrs_compare(a, b):
    if a[0] != b[0]:
        return -1 if a[0] < b[0] else 1
    if a[1] != b[1]:
        return 1 if a[1] < b[1] else -1
    na, nb = a[2].name, b[2].name
    return (na > nb) - (na < nb)


class LineTable:
    def __init__(self):
        self.header = None        # the fields this tool writes again
        self.dirs = []            # (path bytes)
        self.files = []           # (path bytes, dir index or None)
        self.rows = []            # (pc, file index, line), in libbacktrace's sorted order
        self.ends = []            # where each sequence ends
        self.usable = False


def read_line_table(reader, u):
    """read_line_info, with file indices instead of names."""
    d = reader.s.line
    table = LineTable()
    if u.lineoff >= len(d):
        raise Refused("unit line offset out of range")
    pos = u.lineoff
    length = struct.unpack_from("<I", d, pos)[0]
    pos += 4
    is_dwarf64 = False
    if length == 0xFFFFFFFF:
        length = struct.unpack_from("<Q", d, pos)[0]
        pos += 8
        is_dwarf64 = True
    end = pos + length
    version = struct.unpack_from("<H", d, pos)[0]
    pos += 2
    if version != 5:
        raise Refused("line table version %d (only DWARF 5 is rewritten)" % version)
    addrsize = d[pos]
    if d[pos + 1] != 0:
        raise Refused("non-zero segment_selector_size")
    pos += 2
    osize = 8 if is_dwarf64 else 4
    header_length = int.from_bytes(d[pos:pos + osize], "little")
    pos += osize
    program = pos + header_length
    min_insn, max_ops, default_is_stmt = d[pos], d[pos + 1], d[pos + 2]
    line_base = struct.unpack_from("<b", d, pos + 3)[0]
    line_range, opcode_base = d[pos + 4], d[pos + 5]
    opcode_lengths = list(d[pos + 6:pos + 6 + opcode_base - 1])
    pos += 6 + opcode_base - 1
    if max_ops != 1 or addrsize != 8:
        raise Refused("line table with %d operations per instruction, %d-byte addresses" % (max_ops, addrsize))
    table.header = (min_insn, default_is_stmt, line_base, line_range, opcode_base, opcode_lengths, is_dwarf64)

    # The header's entries are read as attributes of the unit, with the table's offset size.
    line_unit = Unit()
    line_unit.is_dwarf64 = is_dwarf64
    line_unit.version = u.version
    line_unit.addrsize = addrsize
    line_unit.str_offsets_base = u.str_offsets_base

    def entries(pos, with_dirs):
        count = d[pos]
        pos += 1
        formats = []
        for _ in range(count):
            lnct, pos = uleb(d, pos)
            form, pos = uleb(d, pos)
            formats.append((lnct, form))
        n, pos = uleb(d, pos)
        out = []
        for _ in range(n):
            path = None
            dir_index = None
            for lnct, form in formats:
                encoding, value, pos = reader.attribute(form, 0, pos, line_unit, d)
                if lnct == DW_LNCT_path:
                    path = reader.string(encoding, value, line_unit)
                elif lnct == DW_LNCT_directory_index and encoding == UINT:
                    if with_dirs is not None and value >= len(with_dirs):
                        raise Refused("invalid directory index in line number program header")
                    dir_index = value
            if path is None:
                raise Refused("missing file name in line number program header")
            out.append((path, dir_index))
        return out, pos

    dirs, pos = entries(pos, None)
    table.dirs = [path for path, _ in dirs]
    table.files, pos = entries(pos, table.dirs)
    if pos > program:
        raise Refused("line table header longer than it says")

    # read_line_program
    rows = []
    pos = program
    address = 0
    file = 1
    line = 1
    while pos < end:
        op = d[pos]
        pos += 1
        if op >= opcode_base:
            op -= opcode_base
            address = (address + min_insn * (op // line_range)) & MASK64
            line += line_base + op % line_range
            rows.append((address, file, line))
        elif op == 0:
            n, pos = uleb(d, pos)
            sub = d[pos]
            if sub == DW_LNE_end_sequence:
                table.ends.append(address)
                address = 0
                file = 1
                line = 1
            elif sub == DW_LNE_set_address:
                address = int.from_bytes(d[pos + 1:pos + 1 + addrsize], "little")
            elif sub == DW_LNE_define_file:
                raise Refused("DW_LNE_define_file")
            pos += n
        elif op == DW_LNS_copy:
            rows.append((address, file, line))
        elif op == DW_LNS_advance_pc:
            n, pos = uleb(d, pos)
            address = (address + min_insn * n) & MASK64
        elif op == DW_LNS_advance_line:
            n, pos = sleb(d, pos)
            line += n
        elif op == DW_LNS_set_file:
            file, pos = uleb(d, pos)
            if file >= len(table.files):
                raise Refused("invalid file number in line number program")
        elif op == DW_LNS_const_add_pc:
            address = (address + min_insn * ((255 - opcode_base) // line_range)) & MASK64
        elif op == DW_LNS_fixed_advance_pc:
            address = (address + struct.unpack_from("<H", d, pos)[0]) & MASK64
            pos += 2
        elif op in (DW_LNS_set_column, DW_LNS_set_isa):
            _, pos = uleb(d, pos)
        elif op in (DW_LNS_negate_stmt, DW_LNS_set_basic_block, DW_LNS_set_prologue_end, DW_LNS_set_epilogue_begin):
            pass
        else:
            for _ in range(opcode_lengths[op - 1]):
                _, pos = uleb(d, pos)
    # libbacktrace's lineno is a C int.
    rows = [(pc, f, ((ln + 2**31) % 2**32) - 2**31) for pc, f, ln in rows]
    deduplicated = []
    for row in rows:
        if deduplicated and deduplicated[-1] == row:
            continue
        deduplicated.append(row)
    if len(table.files) <= 1 and deduplicated:
        raise Refused("a line table whose rows have no file")
    # Sorted by address, then by their order in the program (line_compare).
    order = sorted(range(len(deduplicated)), key=lambda i: deduplicated[i][0])
    table.rows = [deduplicated[i] for i in order]
    table.usable = bool(table.rows)
    return table


def read_functions(reader, u, table):
    """read_function_info / read_function_entry: the unit's functions, sorted as libbacktrace sorts
    them, each with its inlined calls."""

    def entries(pos, base, vec_function, vec_inlined):
        while pos < u.data_end:
            abbrev, values, pos = reader.die_attributes(u, pos)
            if abbrev is None:
                return pos
            tag = abbrev.tag
            is_function = tag in (DW_TAG_subprogram, DW_TAG_entry_point, DW_TAG_inlined_subroutine)
            vec = vec_inlined if tag == DW_TAG_inlined_subroutine else vec_function
            function = Function() if is_function else None
            pr = {}
            have_linkage_name = False
            for name, form, encoding, value in values:
                if tag in (DW_TAG_compile_unit, DW_TAG_skeleton_unit) and name == DW_AT_low_pc:
                    if encoding == ADDRESS:
                        base = value
                    elif encoding == ADDRESS_INDEX:
                        base = reader.addr_index(u, value)
                if not is_function:
                    continue
                if name == DW_AT_call_file:
                    if encoding == UINT:
                        if value >= len(table.files):
                            raise Refused("invalid file number in DW_AT_call_file attribute")
                        function.caller_file = value
                elif name == DW_AT_call_line:
                    if encoding == UINT:
                        function.caller_line = ((value + 2**31) % 2**32) - 2**31
                elif name in (DW_AT_abstract_origin, DW_AT_specification):
                    if not have_linkage_name:
                        referenced = reader.referenced_name(u, encoding, value, form)
                        if referenced is not None:
                            function.name = referenced
                elif name == DW_AT_name:
                    if function.name is None:
                        function.name = reader.string(encoding, value, u)
                elif name in (DW_AT_linkage_name, DW_AT_MIPS_linkage_name):
                    s = reader.string(encoding, value, u)
                    if s is not None:
                        function.name = s
                        have_linkage_name = True
                elif name in (DW_AT_low_pc, DW_AT_high_pc, DW_AT_ranges):
                    update_pcrange(pr, name, encoding, value)
            if is_function and function.name is None:
                is_function = False
            if is_function:
                if pr.get("ranges") is not None or (pr.get("low") is not None and pr.get("high") is not None):
                    for low, high in reader.ranges(u, base, pr):
                        add_range(vec, low, high, function)
                else:
                    is_function = False
            if abbrev.has_children:
                if not is_function:
                    pos = entries(pos, base, vec_function, vec_inlined)
                else:
                    inlined = []
                    pos = entries(pos, base, vec_function, inlined)
                    if inlined:
                        backtrace_qsort(inlined, function_addrs_compare)
                        function.addrs = inlined
        return pos

    functions = []
    pos = u.data_start
    while pos < u.data_end:
        pos = entries(pos, 0, functions, functions)
    backtrace_qsort(functions, function_addrs_compare)
    return functions


def find_range(addrs, pc):
    """The search of dwarf_lookup_pc and report_inlined_functions over sorted [low, high, x]: the
    last entry whose low is at most pc, then back over those with the same low to the first that
    holds pc."""
    lo, hi = 0, len(addrs)
    while lo < hi:
        mid = (lo + hi) // 2
        if addrs[mid][0] <= pc:
            lo = mid + 1
        else:
            hi = mid
    i = lo - 1
    if i < 0:
        return None
    while True:
        if pc < addrs[i][1]:
            return addrs[i][2]
        if i == 0 or addrs[i - 1][0] < addrs[i][0]:
            return None
        i -= 1


def location(functions, row, pc):
    """What Boost.Stacktrace keeps of libbacktrace's answers for pc: the last file named and the
    last line, as (file index, line)."""
    file, line = row[1], row[2]
    if pc + 1 == 1 << 64:
        return file, line
    function = find_range(functions, pc)
    if function is None:
        return file, line
    # report_inlined_functions, outermost call first; each answer names where its caller is.
    chain = []
    while True:
        inlined = find_range(function.addrs, pc) if function.addrs else None
        if inlined is None:
            break
        chain.append(inlined)
        function = inlined
    for inlined in reversed(chain):
        if inlined.caller_file is not None:
            file = inlined.caller_file
        line = inlined.caller_line
    return file, line


def flattened_rows(table, functions):
    """The unit's line rows as libbacktrace resolves them, one where the answer changes."""
    if not table.rows:
        return []
    first = table.rows[0][0]
    points = {row[0] for row in table.rows}
    for entry in functions:
        points.add(entry[0])
        points.add(entry[1])
    stack = [entry[2] for entry in functions]
    seen = set()
    while stack:
        function = stack.pop()
        if id(function) in seen:
            continue
        seen.add(id(function))
        for entry in function.addrs:
            points.add(entry[0])
            points.add(entry[1])
            stack.append(entry[2])
    points = sorted(p for p in points if p >= first and p != NO_ADDRESS)
    rows = table.rows
    out = []
    r = 0
    for pc in points:
        while r + 1 < len(rows) and rows[r + 1][0] <= pc:
            r += 1
        file, line = location(functions, rows[r], pc)
        if out and out[-1][1] == file and out[-1][2] == line:
            continue
        out.append((pc, file, line))
    return out


# ---- writing ----

class StringTable:
    def __init__(self):
        self.data = bytearray()
        self.offsets = {}

    def add(self, s):
        if s not in self.offsets:
            self.offsets[s] = len(self.data)
            self.data += s + b"\0"
        return self.offsets[s]


def line_program(table, rows, line_strings):
    """A DWARF 5 line table: the files the rows name, and the rows, one sequence per run of the
    input's sequences."""
    min_insn, default_is_stmt, line_base, line_range, opcode_base, opcode_lengths, _ = table.header
    if min_insn != 1:
        raise Refused("minimum instruction length %d" % min_insn)
    # File 0 (the unit's primary source) and 1 (where a sequence starts) stay whatever happens.
    used_files = sorted({0, 1} | {f for _, f, _ in rows}) if len(table.files) > 1 else [0]
    new_file = {old: new for new, old in enumerate(used_files)}
    used_dirs = sorted({0} | {table.files[f][1] for f in used_files if table.files[f][1] is not None})
    new_dir = {old: new for new, old in enumerate(used_dirs)}
    for f in used_files:
        if table.files[f][1] is None:
            raise Refused("a file without a directory in a line table")

    header = bytearray()
    header += bytes([min_insn, 1, default_is_stmt]) + struct.pack("<b", line_base)
    header += bytes([line_range, opcode_base]) + bytes(opcode_lengths)
    header += bytes([1]) + put_uleb(DW_LNCT_path) + put_uleb(DW_FORM_line_strp)
    header += put_uleb(len(used_dirs))
    for old in used_dirs:
        header += struct.pack("<I", line_strings.add(table.dirs[old]))
    header += bytes([2]) + put_uleb(DW_LNCT_path) + put_uleb(DW_FORM_line_strp)
    header += put_uleb(DW_LNCT_directory_index) + put_uleb(DW_FORM_udata)
    header += put_uleb(len(used_files))
    for old in used_files:
        path, dir_index = table.files[old]
        header += struct.pack("<I", line_strings.add(path)) + put_uleb(new_dir[dir_index])

    # Sequence ends of the input, so that the output's sequences end where code ends.
    ends = sorted(set(table.ends))
    program = bytearray()
    address = None
    file = 1
    line = 1
    const_add_pc_step = (255 - opcode_base) // line_range

    def end_sequence(at):
        nonlocal address, file, line
        if at > address:
            program.extend(bytes([DW_LNS_advance_pc]) + put_uleb(at - address))
        program.extend(b"\0\x01" + bytes([DW_LNE_end_sequence]))
        address = None
        file = 1
        line = 1

    e = 0
    for pc, old_file, row_line in rows:
        if address is not None:
            # An input sequence ended between the last row and this one.
            while e < len(ends) and ends[e] <= address:
                e += 1
            if e < len(ends) and ends[e] <= pc:
                end_sequence(ends[e])
        if address is None:
            program.extend(b"\0\x09" + bytes([DW_LNE_set_address]) + struct.pack("<Q", pc))
            address = pc
        wanted = new_file[old_file] if len(table.files) > 1 else 0
        if wanted != file:
            program.extend(bytes([DW_LNS_set_file]) + put_uleb(wanted))
            file = wanted
        line_delta = row_line - line
        advance = pc - address
        if not line_base <= line_delta < line_base + line_range:
            program.extend(bytes([DW_LNS_advance_line]) + put_sleb(line_delta))
            line_delta = 0
        # A special opcode adds the row; the largest address step it can take depends on the line step.
        largest = (255 - opcode_base - (line_delta - line_base)) // line_range
        if advance > largest:
            if const_add_pc_step <= advance <= const_add_pc_step + largest:
                program.append(DW_LNS_const_add_pc)
                advance -= const_add_pc_step
            else:
                program.extend(bytes([DW_LNS_advance_pc]) + put_uleb(advance))
                advance = 0
        program.append((line_delta - line_base) + line_range * advance + opcode_base)
        address = pc
        line = row_line
    if address is not None:
        while e < len(ends) and ends[e] <= address:
            e += 1
        end_sequence(ends[e] if e < len(ends) else address + 1)

    body = struct.pack("<H", 5) + bytes([8, 0]) + struct.pack("<I", len(header)) + header + program
    return struct.pack("<I", len(body)) + body


def shrink(data):
    pe = PeFile(data)
    debug_sections = [s for s in pe.sections if s.name.startswith(".debug_")]
    if debug_sections:
        first_debug = min(s.virtual_address for s in debug_sections)
        for s in pe.sections:
            if not s.name.startswith(".debug_") and s.virtual_address > first_debug:
                raise Refused("section %s after the debug information" % s.name)
            if not s.name.startswith(".debug_") and s.raw_size and s.raw_pointer > min(
                    x.raw_pointer for x in debug_sections):
                raise Refused("section %s stored after the debug information" % s.name)

    new_debug = []
    if pe.section(".debug_info") is not None:
        reader = Reader(Sections(pe))
        reader.read_units()
        line_strings = StringTable()
        info = bytearray()
        line = bytearray()
        rnglists = bytearray()
        abbrev_codes = {}
        abbrevs = bytearray()
        rnglists_header = 12
        for u in reader.units:
            if not u.addrs:
                # libbacktrace never looks in a unit that covers no address.
                continue
            if not u.has_lineoff:
                raise Refused("a unit with code but no line table")
            table = read_line_table(reader, u)
            functions = read_functions(reader, u, table) if table.usable else []
            rows = flattened_rows(table, functions)
            stmt_list = len(line)
            line += line_program(table, rows, line_strings)

            attrs = []
            values = bytearray()
            for attribute, text in ((DW_AT_name, u.name), (DW_AT_comp_dir, u.comp_dir)):
                if text is not None:
                    attrs.append((attribute, DW_FORM_line_strp))
                    values += struct.pack("<I", line_strings.add(text))
            if len(u.addrs) == 1:
                attrs += [(DW_AT_low_pc, DW_FORM_addr), (DW_AT_high_pc, DW_FORM_addr)]
                values += struct.pack("<QQ", u.addrs[0][0], u.addrs[0][1])
            else:
                attrs.append((DW_AT_ranges, DW_FORM_sec_offset))
                values += struct.pack("<I", rnglists_header + len(rnglists))
                base = min(low for low, _ in u.addrs)
                rnglists += bytes([DW_RLE_base_address]) + struct.pack("<Q", base)
                for low, high in u.addrs:
                    if high >= base:
                        rnglists += bytes([DW_RLE_offset_pair]) + put_uleb(low - base) + put_uleb(high - base)
                    else:
                        rnglists += bytes([DW_RLE_start_end]) + struct.pack("<QQ", low, high)
                rnglists.append(DW_RLE_end_of_list)
            attrs.append((DW_AT_stmt_list, DW_FORM_sec_offset))
            values += struct.pack("<I", stmt_list)
            key = tuple(attrs)
            if key not in abbrev_codes:
                code = len(abbrev_codes) + 1
                abbrev_codes[key] = code
                abbrevs += put_uleb(code) + put_uleb(DW_TAG_compile_unit) + b"\0"
                for attribute, form in attrs:
                    abbrevs += put_uleb(attribute) + put_uleb(form)
                abbrevs += b"\0\0"
            body = struct.pack("<HBBI", 5, DW_UT_compile, 8, 0) + put_uleb(abbrev_codes[key]) + values
            info += struct.pack("<I", len(body)) + body
        abbrevs += b"\0"
        new_debug = [(".debug_info", bytes(info)), (".debug_abbrev", bytes(abbrevs)), (".debug_line", bytes(line)),
                     (".debug_line_str", bytes(line_strings.data))]
        if rnglists:
            header = struct.pack("<HBBI", 5, 8, 0, 0)
            new_debug.append((".debug_rnglists", struct.pack("<I", len(header) + len(rnglists)) + header + bytes(rnglists)))
    return write(pe, new_debug)


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def write(pe, new_debug):
    data = pe.data
    kept = [s for s in pe.sections if not s.name.startswith(".debug_")]
    debug_characteristics = {s.name: s.characteristics for s in pe.sections if s.name.startswith(".debug_")}
    strings = StringTable()
    strings.data = bytearray(b"\0\0\0\0")  # the table starts with its size

    def header_name(name):
        encoded = name.encode()
        if len(encoded) <= 8:
            return encoded.ljust(8, b"\0")
        return ("/%d" % strings.add(encoded)).encode().ljust(8, b"\0")

    if len(kept) + len(new_debug) > pe.section_count:
        raise Refused("more sections than before")
    # The new debug sections take the place of the old ones, which were the last.
    debug_addresses = [s.virtual_address for s in pe.sections if s.name.startswith(".debug_")]
    next_address = min(debug_addresses) if debug_addresses else 0
    file_end = max(s.raw_pointer + s.raw_size for s in kept if s.raw_size)
    next_pointer = align(file_end, pe.file_alignment)

    out = bytearray(data[:next_pointer])
    headers = []
    for s in kept:
        headers.append((header_name(s.name), s.virtual_size, s.virtual_address, s.raw_size, s.raw_pointer,
                        s.characteristics))
    for name, contents in new_debug:
        if not contents:
            continue
        raw_size = align(len(contents), pe.file_alignment)
        headers.append((header_name(name), len(contents), next_address, raw_size, len(out),
                        debug_characteristics.get(name, 0x42000040)))
        out += contents + b"\0" * (raw_size - len(contents))
        next_address = align(next_address + len(contents), pe.section_alignment)

    # The function symbols, without their auxiliary entries, and their names.
    symbols = bytearray()
    for name, value, section, kind, storage in pe.function_symbols():
        raw_name = name.ljust(8, b"\0") if len(name) <= 8 else struct.pack("<II", 0, strings.add(name))
        symbols += raw_name + struct.pack("<IhHBB", value, section, kind, storage, 0)
    symbol_pointer = len(out) if symbols else 0
    out += symbols
    struct.pack_into("<I", strings.data, 0, len(strings.data))
    if symbols:
        out += strings.data
    elif len(strings.data) > 4:
        raise Refused("long section names but no symbol table to hold them")

    # The headers: sections, symbol table, image size and checksum (the linker leaves the debug
    # information out of the initialized data's size).
    table = pe.section_table
    out[table:table + 40 * pe.section_count] = b"\0" * (40 * pe.section_count)
    for i, (raw_name, vsize, vaddr, rsize, rptr, characteristics) in enumerate(headers):
        struct.pack_into("<8sIIIIIIHHI", out, table + 40 * i, raw_name, vsize, vaddr, rsize, rptr, 0, 0, 0, 0,
                         characteristics)
    struct.pack_into("<H", out, pe.coff + 2, len(headers))
    struct.pack_into("<II", out, pe.coff + 8, symbol_pointer, len(symbols) // 18)
    image_end = max(vaddr + vsize for _, vsize, vaddr, _, _, _ in headers)
    struct.pack_into("<I", out, pe.optional + 56, align(image_end, pe.section_alignment))
    checksum_at = pe.optional + 64
    struct.pack_into("<I", out, checksum_at, 0)
    struct.pack_into("<I", out, checksum_at, pe_checksum(bytes(out), checksum_at))
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        print("usage: shrink_debug_info.py INPUT.exe OUTPUT.exe", file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    with open(source, "rb") as f:
        data = f.read()
    try:
        result = shrink(data)
    except (Refused, IndexError, struct.error) as error:
        print("shrink_debug_info.py: %s: %s" % (source, error), file=sys.stderr)
        return 1
    temporary = target + ".shrinking"
    with open(temporary, "wb") as f:
        f.write(result)
    os.chmod(temporary, os.stat(source).st_mode & 0o777)
    os.replace(temporary, target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
