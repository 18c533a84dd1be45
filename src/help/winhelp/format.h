#pragma once

// The fixed numbers and names of the Windows help file format, in one place
// for both the reader (src/help/winhelp) and the help compiler (tools/hlpc).
// Each side keeps its own way of reading or writing them. Plain C++: hlpc has
// no Qt.

#include <cstdint>

namespace winhelp_format {

// ---- The file and its internal file system

inline constexpr std::uint32_t FileMagic = 0x00035F3F; // 0x5F3F, then the version 3
inline constexpr int FileHeaderSize = 16;              // magic, directory, free list, file size
inline constexpr int InternalFileHeaderSize = 9;       // reserved size, used size, a flags byte
inline constexpr std::uint32_t Nowhere = 0xFFFFFFFF;   // -1: no link, topic or free list

inline constexpr char SystemFileName[] = "|SYSTEM";
inline constexpr char TopicFileName[] = "|TOPIC";
inline constexpr char FontFileName[] = "|FONT";
inline constexpr char ContextFileName[] = "|CONTEXT";      // context hash -> topic offset
inline constexpr char ContextMapFileName[] = "|CTXOMAP";   // context number -> topic offset
inline constexpr char TitleTreeFileName[] = "|TTLBTREE";   // topic offset -> title
inline constexpr char PhrasesFileName[] = "|Phrases";      // 3.x phrase table
inline constexpr char PhraseIndexFileName[] = "|PhrIndex"; // 4.0 (Hall) phrase lengths
inline constexpr char PhraseImageFileName[] = "|PhrImage"; // 4.0 (Hall) phrase characters

// ---- B+ trees (the directory, |CONTEXT, |TTLBTREE ...)

inline constexpr std::uint16_t BTreeMagic = 0x293B;
inline constexpr int BTreeHeaderSize = 38;
inline constexpr int BTreeStructureSize = 16;               // the structure string, NUL-padded
inline constexpr int BTreeLeafHeaderSize = 8;               // free bytes, entries, previous, next
inline constexpr int BTreeIndexHeaderSize = 6;              // free bytes, entries, first child
inline constexpr std::uint16_t BTreeFlags = 0x0002;         // always set
inline constexpr std::uint16_t BTreeDirectoryFlag = 0x0400; // the internal file directory
inline constexpr unsigned BTreePageSize = 0x800;
inline constexpr unsigned DirectoryPageSize = 0x400;

// ---- |SYSTEM

inline constexpr std::uint16_t SystemMagic = 0x036C;
// Minor version numbers.
inline constexpr std::uint16_t Minor30 = 15;
inline constexpr std::uint16_t Minor31 = 21;
inline constexpr std::uint16_t Minor40 = 33;
// Flags (3.1 and later).
inline constexpr std::uint16_t SystemFlagLz77 = 0x0004;         // LZ77 topic blocks of 4k
inline constexpr std::uint16_t SystemFlagLz77Blocks2k = 0x0008; // LZ77 topic blocks of 2k
// Record types (3.1 and later).
inline constexpr std::uint16_t SystemTitleRecord = 1;
inline constexpr std::uint16_t SystemContentsRecord = 3; // topic offset of the contents
inline constexpr std::uint16_t SystemLcidRecord = 9;
inline constexpr std::uint16_t SystemCharsetRecord = 11;
inline constexpr std::uint16_t SystemDefaultFontRecord = 12;

// ---- |TOPIC

inline constexpr int TopicBlockSize = 4096;
inline constexpr int SmallTopicBlockSize = 2048;     // 3.0, or as SystemFlagLz77Blocks2k asks
inline constexpr int TopicBlockHeaderSize = 12;      // last link, first link, last topic header
inline constexpr int DecompressedBlockSize = 0x4000; // an LZ77 block's data, once expanded
inline constexpr int TopicLinkHeaderSize = 21;       // TOPICLINK up to and with its record type
// TOPICOFFSET: the topic block's number above the characters before it in the block.
inline constexpr int TopicOffsetBlockShift = 15;
inline constexpr std::uint32_t TopicOffsetBlockUnit = 1u << TopicOffsetBlockShift;

// Record types of a TOPICLINK.
inline constexpr std::uint8_t RecordDisplay30 = 0x01; // text, WinHelp 3.0
inline constexpr std::uint8_t RecordTopicHeader = 0x02;
inline constexpr std::uint8_t RecordDisplay = 0x20; // text
inline constexpr std::uint8_t RecordTable = 0x23;

// What follows a paragraph's flags word.
inline constexpr std::uint16_t ParagraphUnknownFollows = 0x0001;
inline constexpr std::uint16_t ParagraphSpacingAbove = 0x0002;
inline constexpr std::uint16_t ParagraphSpacingBelow = 0x0004;
inline constexpr std::uint16_t ParagraphSpacingLines = 0x0008;
inline constexpr std::uint16_t ParagraphLeftIndent = 0x0010;
inline constexpr std::uint16_t ParagraphRightIndent = 0x0020;
inline constexpr std::uint16_t ParagraphFirstLineIndent = 0x0040;
inline constexpr std::uint16_t ParagraphBorderFollows = 0x0100;
inline constexpr std::uint16_t ParagraphTabsFollow = 0x0200;

// Formatting commands of a text record, each with the bytes it takes.
inline constexpr std::uint8_t CommandVfld = 0x20;  // {vfld}: 4 bytes
inline constexpr std::uint8_t CommandDtype = 0x21; // {dtype}: 2 bytes
inline constexpr std::uint8_t CommandFont = 0x80;  // font number, 16 bits
inline constexpr std::uint8_t CommandLineBreak = 0x81;
inline constexpr std::uint8_t CommandParagraphEnd = 0x82;
inline constexpr std::uint8_t CommandTab = 0x83;
inline constexpr std::uint8_t CommandPictureInline = 0x86; // picture type, sizes, data
inline constexpr std::uint8_t CommandPictureLeft = 0x87;
inline constexpr std::uint8_t CommandPictureRight = 0x88;
inline constexpr std::uint8_t CommandHotspotEnd = 0x89;
inline constexpr std::uint8_t CommandNoBreakSpace = 0x8B;
inline constexpr std::uint8_t CommandNoBreakHyphen = 0x8C;
inline constexpr std::uint8_t CommandMacro = 0xC8; // 16-bit length, macro text
inline constexpr std::uint8_t CommandMacroNoFont = 0xCC;
inline constexpr std::uint8_t CommandPopupOffset = 0xE0; // topic offset (3.0: number)
inline constexpr std::uint8_t CommandJumpOffset = 0xE1;
inline constexpr std::uint8_t CommandPopupHash = 0xE2; // context hash
inline constexpr std::uint8_t CommandJumpHash = 0xE3;
inline constexpr std::uint8_t CommandPopupHashNoFont = 0xE6;
inline constexpr std::uint8_t CommandJumpHashNoFont = 0xE7;
inline constexpr std::uint8_t CommandPopupExternal = 0xEA; // 16-bit length, target
inline constexpr std::uint8_t CommandJumpExternal = 0xEB;
inline constexpr std::uint8_t CommandPopupExternalNoFont = 0xEE;
inline constexpr std::uint8_t CommandJumpExternalNoFont = 0xEF;
inline constexpr std::uint8_t CommandEnd = 0xFF;

// ---- |FONT

// Attribute bits of the old (3.x) font descriptor.
inline constexpr std::uint8_t FontBold = 0x01;
inline constexpr std::uint8_t FontItalic = 0x02;

// ---- Phrase tables and LZ77

inline constexpr std::uint16_t PhrasesMagic = 0x0100; // |Phrases, after the count

// A back reference is a 16-bit word: distance - 1 in the low bits, length
// minus the shortest match in the high four.
inline constexpr int Lz77WindowSize = 4096;
inline constexpr int Lz77DistanceBits = 12;
inline constexpr int Lz77MinMatch = 3;
inline constexpr int Lz77MaxMatch = 18;

// ---- Context hash

// hash = hash * 43 + weight of each byte (code page 1251); an empty name
// hashes to 1. The weights are signed; letters weigh the same in either case
// and a few punctuation marks share values.
inline constexpr std::uint32_t ContextHashFactor = 43;
inline constexpr std::uint32_t EmptyContextHash = 1;
// clang-format off
inline constexpr std::int8_t ContextHashWeights[256] = {
    0,    -47,  -46,  -45,  -44,  -43,  -42,  -41,  -40,  -39,  -38,  -37,  -36,  -35,  -34,  -33,
    -32,  -31,  -30,  -29,  -28,  -27,  -26,  -25,  -24,  -23,  -22,  -21,  -20,  -19,  -18,  -17,
    -16,  0x0B, -14,  -13,  -12,  -11,  -10,  -9,   -8,   -7,   -6,   -5,   -4,   -3,   0x0C, -1,
    0x0A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0D,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    -128, -127, -126, -125, 0x0B, -123, -122, -121, -120, -119, -118, -117, -116, -115, -114, -113,
    -112, -111, -110, -109, -108, -107, -106, -105, -104, -103, -102, -101, -100, -99,  -98,  -97,
    -96,  -95,  -94,  -93,  -92,  -91,  -90,  -89,  -88,  -87,  -86,  -85,  -84,  -83,  -82,  -81,
    -80,  -79,  -78,  -77,  -76,  -75,  -74,  -73,  -72,  -71,  -70,  -69,  -68,  -67,  -66,  -65,
    -64,  -63,  -62,  -61,  -60,  -59,  -58,  -57,  -56,  -55,  -54,  -53,  -52,  -51,  -50,  -49,
};
// clang-format on

} // namespace winhelp_format
