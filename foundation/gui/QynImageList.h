#pragma once

// A list of same-size glyph pictures, and the options by which a button picks one per state.

#include <QList>
#include <QPixmap>
#include <QSize>
#include <memory>

class TQynImageList
{
public:
    TQynImageList() = default;
    TQynImageList(int i_iWidth, int i_iHeight)
        : m_Size(i_iWidth, i_iHeight)
    {}

    int Width() const { return m_Size.width(); }
    int Height() const { return m_Size.height(); }
    QSize Size() const { return m_Size; }
    int Count() const { return int(m_Images.size()); }
    void Add(const QPixmap &i_Image) { m_Images.append(i_Image); }
    // The picture at i_Index, or a null pixmap when the index is out of range.
    QPixmap Image(int i_Index) const;

private:
    QSize m_Size;
    QList<QPixmap> m_Images;
};

// Which image of a list stands for each button state; -1 falls back to the normal one.
struct TQynImageListOptions
{
    std::shared_ptr<const TQynImageList> ImageList;
    int NormalIndex = 0;
    int PressedIndex = -1;
    int SelectedIndex = -1;
    int DisabledIndex = -1;

    enum TeState
    {
        StateUp,
        StateDisabled,
        StatePressed,
        StateSelected
    };
    int IndexFor(TeState i_State) const;

    bool operator==(const TQynImageListOptions &) const = default;
};
