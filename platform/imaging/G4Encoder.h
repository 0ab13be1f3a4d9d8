#pragma once

// CCITT Group 4 (T.6) encoding of 1-bit pages, the compression of every black-and-white page
// this program writes. Bits are coded as they are: runs of 0 bits take the code table a line
// starts with ("white"), runs of 1 bits the other, as libtiff does, so that the photometric
// interpretation of the page stays the writer's business. The output is the strip libtiff's
// own encoder writes for the same rows, at a fraction of its cost: the changes of each row are
// found 64 pixels at a time, once (the row's list serves again as the next row's reference), and
// codes are gathered in a bit accumulator.

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace imaging {

class G4Encoder
{
public:
    explicit G4Encoder(int i_Width);

    // The next row: (width + 7) / 8 bytes, first pixel in the highest bit; bits past the
    // width are ignored.
    void addRow(const unsigned char *i_Row);
    // The coded rows ended by the end-of-facsimile-block code, padded to a byte.
    QByteArray finish();

private:
    // Ends of a list of changes: the width, as often as the coder may look past the last change.
    static constexpr size_t kEnds = 4;

    // The positions where i_Row's bits change (from an imaginary 0 bit before the first): even
    // entries change to 1, odd ones to 0; then kEnds times the width.
    void changesOf(const unsigned char *i_Row, std::vector<int> &o_Changes) const;
    void put(uint32_t i_Code, int i_Length);
    void putRun(int i_Run, bool i_Ones);

    int m_Width;
    size_t m_RowBytes;
    // The row being coded, followed by 8 spare bytes so that 64 bits can be read from any of
    // its bytes.
    mutable std::vector<unsigned char> m_Padded;
    std::vector<int> m_Changes;
    std::vector<int> m_ReferenceChanges;
    std::vector<unsigned char> m_Out; // m_Used bytes coded
    size_t m_Used = 0;
    uint64_t m_Bits = 0;
    int m_BitCount = 0;
};

} // namespace imaging
