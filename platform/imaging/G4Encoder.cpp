/*
 * Encodes 1-bit rows as T.6 codes against the previous row. Each added row is first turned into a
 * list of change positions, found 64 bits at a time by counting leading zeros. addRow then walks
 * that list beside the reference list, choosing pass, vertical or horizontal mode at each step,
 * and the row's list becomes the next reference. Codes pass through a 64-bit accumulator that
 * writes whole 32-bit words, highest byte first, into m_Out; finish appends the end-of-block code
 * and the bits left over.
 */
#include "platform/imaging/G4Encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace imaging {

namespace {

// A code as its value in the low bits plus its length; put shifts it in, most significant bit
// first.
struct Code
{
    uint16_t bits = 0;
    uint8_t length = 0;
};

// A code written as its bits, most significant first.
constexpr Code code(std::string_view i_Bits)
{
    // One bit is shifted in per character, and any character other than '1' counts as 0. The
    // longest code here has 13 characters, within the 16-bit field.
    Code c;
    for (const char bit : i_Bits) {
        c.bits = static_cast<uint16_t>((c.bits << 1) | (bit == '1' ? 1 : 0));
    }
    c.length = static_cast<uint8_t>(i_Bits.size());
    return c;
}

// The run-length codes of T.4: runs 0 to 63, then the make-up codes of 64 to 1728, then those
// of 1792 to 2560 that both colours share (index 63 + run / 64).
using RunCodes = std::array<Code, 104>;

// The 91 own codes go to 0 to 90 (terminating codes at 0 to 63, make-up codes at 63 + run / 64),
// and the 13 shared ones go to 91 to 103. Since 63 + 1792 / 64 = 91, one index rule covers both
// parts.
constexpr RunCodes codes(const std::array<std::string_view, 91> &i_Own)
{
    constexpr std::array<std::string_view, 13> kShared = {
        "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
        "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
        "000000011101", "000000011110", "000000011111"};
    RunCodes table{};
    for (size_t i = 0; i < i_Own.size(); ++i) {
        table[i] = code(i_Own[i]);
    }
    for (size_t i = 0; i < kShared.size(); ++i) {
        table[i_Own.size() + i] = code(kShared[i]);
    }
    return table;
}

constexpr RunCodes kWhite = codes(
    {"00110101",  "000111",    "0111",      "1000",      "1011",      "1100",      "1110",
     "1111",      "10011",     "10100",     "00111",     "01000",     "001000",    "000011",
     "110100",    "110101",    "101010",    "101011",    "0100111",   "0001100",   "0001000",
     "0010111",   "0000011",   "0000100",   "0101000",   "0101011",   "0010011",   "0100100",
     "0011000",   "00000010",  "00000011",  "00011010",  "00011011",  "00010010",  "00010011",
     "00010100",  "00010101",  "00010110",  "00010111",  "00101000",  "00101001",  "00101010",
     "00101011",  "00101100",  "00101101",  "00000100",  "00000101",  "00001010",  "00001011",
     "01010010",  "01010011",  "01010100",  "01010101",  "00100100",  "00100101",  "01011000",
     "01011001",  "01011010",  "01011011",  "01001010",  "01001011",  "00110010",  "00110011",
     "00110100",  "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",
     "01100100",  "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010",
     "011010011", "011010100", "011010101", "011010110", "011010111", "011011000", "011011001",
     "011011010", "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"});

constexpr RunCodes kBlack = codes({"0000110111",
                                   "010",
                                   "11",
                                   "10",
                                   "011",
                                   "0011",
                                   "0010",
                                   "00011",
                                   "000101",
                                   "000100",
                                   "0000100",
                                   "0000101",
                                   "0000111",
                                   "00000100",
                                   "00000111",
                                   "000011000",
                                   "0000010111",
                                   "0000011000",
                                   "0000001000",
                                   "00001100111",
                                   "00001101000",
                                   "00001101100",
                                   "00000110111",
                                   "00000101000",
                                   "00000010111",
                                   "00000011000",
                                   "000011001010",
                                   "000011001011",
                                   "000011001100",
                                   "000011001101",
                                   "000001101000",
                                   "000001101001",
                                   "000001101010",
                                   "000001101011",
                                   "000011010010",
                                   "000011010011",
                                   "000011010100",
                                   "000011010101",
                                   "000011010110",
                                   "000011010111",
                                   "000001101100",
                                   "000001101101",
                                   "000011011010",
                                   "000011011011",
                                   "000001010100",
                                   "000001010101",
                                   "000001010110",
                                   "000001010111",
                                   "000001100100",
                                   "000001100101",
                                   "000001010010",
                                   "000001010011",
                                   "000000100100",
                                   "000000110111",
                                   "000000111000",
                                   "000000100111",
                                   "000000101000",
                                   "000001011000",
                                   "000001011001",
                                   "000000101011",
                                   "000000101100",
                                   "000001011010",
                                   "000001100110",
                                   "000001100111",
                                   "0000001111",
                                   "000011001000",
                                   "000011001001",
                                   "000001011011",
                                   "000000110011",
                                   "000000110100",
                                   "000000110101",
                                   "0000001101100",
                                   "0000001101101",
                                   "0000001001010",
                                   "0000001001011",
                                   "0000001001100",
                                   "0000001001101",
                                   "0000001110010",
                                   "0000001110011",
                                   "0000001110100",
                                   "0000001110101",
                                   "0000001110110",
                                   "0000001110111",
                                   "0000001010010",
                                   "0000001010011",
                                   "0000001010100",
                                   "0000001010101",
                                   "0000001011010",
                                   "0000001011011",
                                   "0000001100100",
                                   "0000001100101"});

// The build fails if any entry keeps length 0, as happens when a list is one code short.
constexpr bool complete(const RunCodes &i_Table)
{
    return std::all_of(i_Table.begin(), i_Table.end(),
                       [](const Code &i_Code) { return i_Code.length > 0; });
}
static_assert(complete(kWhite) && complete(kBlack), "a run length without its code");

// The mode codes of T.6; vertical ones by a1 - b1, from -3 to 3.
constexpr Code kPass = code("0001");
constexpr Code kHorizontal = code("001");
// Indexed by d + 3, so d = 0 (a1 right below b1) takes the one-bit code at index 3.
constexpr std::array<Code, 7> kVertical = {code("0000010"), code("000010"), code("010"),
                                           code("1"),       code("011"),    code("000011"),
                                           code("0000011")};
constexpr Code kEndOfLine = code("000000000001");

// The 64 bits from i_Row[i_Byte] on, the first in the highest bit.
uint64_t load(const unsigned char *i_Row, int i_Byte)
{
    // memcpy reads the 8 bytes without needing alignment. On a little-endian host the swap then
    // puts i_Row[i_Byte] in the top 8 bits, so bit order matches pixel order.
    uint64_t word = 0;
    std::memcpy(&word, i_Row + i_Byte, sizeof word);
    return __builtin_bswap64(word);
}

// The first position from i_From on whose bit is not i_Bit; i_Width when there is none.
int nextChange(const unsigned char *i_Row, int i_From, int i_Width, int i_Bit)
{
    // With i_Bit 1 the XOR inverts the word, so in both cases the bits being sought are ones.
    const uint64_t flip = i_Bit != 0 ? ~uint64_t{0} : 0;
    int position = i_From;
    while (position < i_Width) {
        const int skip = position & 7;
        // Bits unlike i_Bit are ones; the skipped leading bits are shifted out.
        const uint64_t unlike = (load(i_Row, position >> 3) ^ flip) << skip;
        if (unlike != 0) {
            // For example, with i_From 3, i_Bit 0 and byte 0x10, the word shifted left by 3 starts
            // with a 1, so clz is 0 and the result is 3. The min drops stray bits past the width.
            return std::min(position + __builtin_clzll(unlike), i_Width);
        }
        // Moves to the next byte boundary: position 8b + skip becomes 8(b + 8), past the 64 - skip
        // bits this load covered.
        position += 64 - skip;
    }
    return i_Width;
}

} // namespace

// A row has at most width changes, so width + kEnds entries always hold a list and its ends. A
// negative width counts as 0.
G4Encoder::G4Encoder(int i_Width)
    : m_Width(std::max(i_Width, 0))
    , m_RowBytes((static_cast<size_t>(m_Width) + 7) / 8)
    , m_Padded(m_RowBytes + 8, 0)
    , m_Changes(static_cast<size_t>(m_Width) + kEnds, 0)
    , m_ReferenceChanges(static_cast<size_t>(m_Width) + kEnds, 0)
{
    // The first reference row is all 0 bits: no change.
    std::fill(m_ReferenceChanges.begin(), m_ReferenceChanges.begin() + kEnds, m_Width);
}

// Before each call fewer than 32 bits are pending, so the 64-bit accumulator never overflows. Bits
// already written stay above m_BitCount and are dropped by the cast and by later shifts.
inline void G4Encoder::put(uint32_t i_Code, int i_Length)
{
    // Codes are at most 13 bits: the accumulator is emptied 32 bits at a time.
    m_Bits = (m_Bits << i_Length) | i_Code;
    m_BitCount += i_Length;
    if (m_BitCount >= 32) {
        m_BitCount -= 32;
        // Growing to 2n + 4 leaves room for 4 bytes even while m_Out is still empty.
        if (m_Out.size() < m_Used + 4) {
            m_Out.resize(2 * m_Out.size() + 4);
        }
        const auto word = static_cast<uint32_t>(m_Bits >> m_BitCount);
        unsigned char *out = m_Out.data() + m_Used;
        out[0] = static_cast<unsigned char>(word >> 24);
        out[1] = static_cast<unsigned char>(word >> 16);
        out[2] = static_cast<unsigned char>(word >> 8);
        out[3] = static_cast<unsigned char>(word);
        m_Used += 4;
    }
}

// For example, a run of 3000 writes the 2560 make-up code (index 103), leaving 440. It then writes
// the 384 make-up code (index 69), then the terminating code for 56.
void G4Encoder::putRun(int i_Run, bool i_Ones)
{
    const RunCodes &table = i_Ones ? kBlack : kWhite;
    const auto putCode = [&](const Code &i_Code) { put(i_Code.bits, i_Code.length); };
    // The loop starts at 2624 because runs of 2560 to 2623 still find their make-up code at index
    // 103, while 2624 would need index 104, past the table.
    while (i_Run >= 2560 + 64) {
        putCode(table[63 + 2560 / 64]);
        i_Run -= 2560;
    }
    if (i_Run >= 64) {
        putCode(table[63 + i_Run / 64]);
        i_Run %= 64;
    }
    putCode(table[i_Run]);
}

void G4Encoder::changesOf(const unsigned char *i_Row, std::vector<int> &o_Changes) const
{
    // Copying into the padded buffer lets load read 8 bytes starting at the row's last byte. The
    // spare bytes stay zero, and nextChange clamps anything past the width.
    std::memcpy(m_Padded.data(), i_Row, m_RowBytes);
    size_t count = 0;
    int bit = 0;
    // Each search looks for the bit unlike the current one. For example, width 8 and byte 0x38
    // give 2 and 5, then 8 four times.
    for (int position = 0;
         (position = nextChange(m_Padded.data(), position, m_Width, bit)) < m_Width; bit ^= 1) {
        o_Changes[count++] = position;
    }
    std::fill(o_Changes.begin() + static_cast<std::ptrdiff_t>(count),
              o_Changes.begin() + static_cast<std::ptrdiff_t>(count) + kEnds, m_Width);
}

void G4Encoder::addRow(const unsigned char *i_Row)
{
    changesOf(i_Row, m_Changes);
    const int *row = m_Changes.data();
    const int *reference = m_ReferenceChanges.data();
    const int width = m_Width;
    // a0 starts on an imaginary 0 bit before the row, a1 and b1 are searched from there.
    int a0 = 0;
    int colour = 0;
    int after = -1; // a1 and b1 lie past this position
    size_t k = 0;   // row[k]: a1
    size_t j = 0;   // reference[j]: the first change past a0
    // A row of width 0 codes nothing.
    while (width > 0) {
        // Skipping every change at or before a0 finds a1 and the first reference change past a0.
        // At the start that bound is -1, so a change at position 0 can be a1.
        while (row[k] <= after) {
            ++k;
        }
        while (reference[j] <= after) {
            ++j;
        }
        // b1 changes to the colour unlike a0's: even entries change to 1.
        const size_t b = j + ((j & 1) != static_cast<size_t>(colour) ? 1 : 0);
        const int a1 = row[k];
        const int b1 = reference[b];
        const int b2 = reference[b + 1];
        // Pass mode: b1 and b2 both lie before a1, so a0 moves to b2 and keeps its colour.
        if (b2 < a1) {
            put(kPass.bits, kPass.length);
            a0 = b2;
        } else if (const int d = a1 - b1; d >= -3 && d <= 3) {
            // Vertical mode: for example, a1 = 10 and b1 = 8 give d = 2 and code index 5. a1
            // becomes a0 and the colour flips.
            put(kVertical[d + 3].bits, kVertical[d + 3].length);
            a0 = a1;
            colour ^= 1;
        } else {
            // Horizontal mode codes the run from a0 to a1 in a0's colour, then from a1 to a2 in
            // the other colour. After both runs the colour is a0's again. a2 may be one of the
            // width entries, giving a run to the row's end.
            const int a2 = row[k + 1];
            put(kHorizontal.bits, kHorizontal.length);
            putRun(a1 - a0, colour != 0);
            putRun(a2 - a1, colour == 0);
            a0 = a2;
        }
        // The kEnds copies of the width let k + 1 and b + 1 read past the last change and stay
        // inside the list. A row ends once a0 reaches the width.
        if (a0 >= width) {
            break;
        }
        // The next a1 and b1 must lie strictly past this a0, which the <= in the two skips
        // enforces.
        after = a0;
    }
    // This row's changes become the reference, and the old reference buffer is overwritten by the
    // next row.
    m_ReferenceChanges.swap(m_Changes);
}

QByteArray G4Encoder::finish()
{
    // Two end-of-line codes in a row form the end-of-facsimile-block code that ends a T.6 strip.
    put(kEndOfLine.bits, kEndOfLine.length);
    put(kEndOfLine.bits, kEndOfLine.length);
    // Only the first m_Used bytes hold codes; m_Out may be larger because of its growth steps.
    QByteArray strip(reinterpret_cast<const char *>(m_Out.data()), static_cast<qsizetype>(m_Used));
    // The bits left, padded with zeros to a byte.
    while (m_BitCount > 0) {
        // For example, 13 bits left give one full byte, then a byte with the last 5 bits at its
        // top and 3 zero bits below. The char cast keeps only the low 8 bits.
        const int take = std::min(m_BitCount, 8);
        m_BitCount -= take;
        strip.append(static_cast<char>((m_Bits >> m_BitCount) << (8 - take)));
    }
    // Only the byte count is reset; m_Out keeps its size.
    m_Used = 0;
    return strip;
}

} // namespace imaging
