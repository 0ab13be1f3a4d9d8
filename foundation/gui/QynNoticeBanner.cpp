#include "foundation/gui/QynNoticeBanner.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QStyle::StandardPixmap IconFor(TeQynNotificationType i_eType)
{
    switch (i_eType) {
    case TeQynNotificationType::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TeQynNotificationType::Error:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

constexpr int kCardWidth = 320;
constexpr int kIconSize = 24;
constexpr int kLeftMargin = 10;
constexpr int kRightMargin = 12;
constexpr int kSpacing = 10;
// What is left for the texts beside the icon.
constexpr int kTextWidth = kCardWidth - kLeftMargin - kRightMargin - kIconSize - kSpacing;

// The text with every word too wide for one line (a long file name, a path) shortened in its
// middle, so that word wrapping can lay it out within i_iWidth: both ends of a name say more
// than either alone.
QString ShortenLongWords(const QString &i_StrText, const QFontMetrics &i_Metrics, int i_iWidth)
{
    QStringList lines = i_StrText.split(u'\n');
    for (QString &line : lines) {
        QStringList words = line.split(u' ');
        for (QString &word : words)
            if (i_Metrics.horizontalAdvance(word) > i_iWidth)
                word = i_Metrics.elidedText(word, Qt::ElideMiddle, i_iWidth);
        line = words.join(u' ');
    }
    return lines.join(u'\n');
}

// One notice card, as tall as its text; clicking it dismisses it.
class TNoticeCard : public QFrame
{
public:
    TNoticeCard(TeQynNotificationType i_eType, const QString &i_StrTitle,
                const QString &i_StrMessage, QWidget *i_Parent)
        : QFrame(i_Parent)
        , m_StrText(i_StrTitle + QLatin1Char('\n') + i_StrMessage)
    {
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kLeftMargin, 8, kRightMargin, 8);
        row->setSpacing(kSpacing);
        auto *icon = new QLabel(this);
        icon->setFixedWidth(kIconSize);
        icon->setPixmap(style()->standardIcon(IconFor(i_eType)).pixmap(kIconSize, kIconSize));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setText(ShortenLongWords(i_StrTitle, title->fontMetrics(), kTextWidth));
        title->setWordWrap(true);
        title->setForegroundRole(QPalette::ToolTipText);
        auto *message = new QLabel(this);
        message->setText(ShortenLongWords(i_StrMessage, message->fontMetrics(), kTextWidth));
        message->setWordWrap(true);
        message->setForegroundRole(QPalette::ToolTipText);
        message->setTextFormat(Qt::PlainText);
        title->setTextFormat(Qt::PlainText);
        texts->addWidget(title);
        texts->addWidget(message);
        row->addLayout(texts, 1);
        m_StrShown = title->text() + QLatin1Char('\n') + message->text();
        // The stack takes each card's size hint, which word wrapping does not make tall
        // enough: the card's height is the one its texts need at its width.
        setFixedWidth(kCardWidth);
        setFixedHeight(row->totalHeightForWidth(kCardWidth));
    }
    QString Text() const { return m_StrText; }
    QString ShownText() const { return m_StrShown; }
    // Whether every text of the card lies within it: no line wider than its label, no label
    // shorter than its wrapped text.
    bool TextsFit() const
    {
        for (const QLabel *label : findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            const QSize need(label->fontMetrics()
                                 .boundingRect(QRect(0, 0, label->width(), 100000),
                                               Qt::TextWordWrap, label->text())
                                 .size());
            if (need.width() > label->width() || need.height() > label->height() ||
                !rect().contains(label->geometry()))
                return false;
        }
        return true;
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { deleteLater(); }

private:
    QString m_StrText;
    QString m_StrShown;
};

} // namespace

TQynNoticeBanner::TQynNoticeBanner(QWidget *i_Host)
    : QFrame(i_Host)
{
    setObjectName("QynNoticeBanner");
    setAttribute(Qt::WA_TranslucentBackground);
    m_Layout = new QVBoxLayout(this);
    m_Layout->setContentsMargins(0, 0, 0, 0);
    m_Layout->setSpacing(6);
    // The stack is always as large as its cards ask (each card's height for its text).
    m_Layout->setSizeConstraint(QLayout::SetFixedSize);
    installEventFilter(this);
    if (i_Host)
        i_Host->installEventFilter(this);
    hide();
}

void TQynNoticeBanner::KeepClearOf(QWidget *i_Widget)
{
    if (m_KeepClear)
        m_KeepClear->removeEventFilter(this);
    m_KeepClear = i_Widget;
    if (i_Widget)
        i_Widget->installEventFilter(this);
    Reposition();
}

void TQynNoticeBanner::AddNotice(TeQynNotificationType i_eType, const QString &i_StrTitle,
                                 const QString &i_StrMessage, int i_iTimeout_ms)
{
    // The oldest notices give way when too many pile up.
    while (NoticeCount() >= MaxVisibleNotices) {
        QWidget *oldest = m_Layout->itemAt(0)->widget();
        m_Layout->removeWidget(oldest);
        delete oldest;
    }
    auto *card = new TNoticeCard(i_eType, i_StrTitle, i_StrMessage, this);
    m_Layout->addWidget(card);
    card->show();
    connect(card, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (NoticeCount() == 0)
                hide();
            else
                Reposition();
        });
    });
    QPointer<QWidget> guard(card);
    QTimer::singleShot(i_iTimeout_ms, this, [guard] {
        if (guard)
            guard->deleteLater();
    });
    show();
    Reposition();
    raise();
}

int TQynNoticeBanner::NoticeCount() const
{
    int count = 0;
    for (int i = 0; i < m_Layout->count(); ++i)
        if (m_Layout->itemAt(i)->widget())
            ++count;
    return count;
}

namespace {

// What i_Of says of each card of i_Layout, oldest first.
template<typename T, typename F> QList<T> OfEachCard(const QVBoxLayout *i_Layout, F i_Of)
{
    QList<T> values;
    for (int i = 0; i < i_Layout->count(); ++i)
        if (auto *card = dynamic_cast<const TNoticeCard *>(i_Layout->itemAt(i)->widget()))
            values << i_Of(*card);
    return values;
}

} // namespace

QStringList TQynNoticeBanner::NoticeTexts() const
{
    return OfEachCard<QString>(m_Layout, [](const TNoticeCard &i_Card) { return i_Card.Text(); });
}

QStringList TQynNoticeBanner::NoticeTextsShown() const
{
    return OfEachCard<QString>(m_Layout,
                               [](const TNoticeCard &i_Card) { return i_Card.ShownText(); });
}

QList<bool> TQynNoticeBanner::NoticeTextsFit() const
{
    return OfEachCard<bool>(m_Layout, [](const TNoticeCard &i_Card) { return i_Card.TextsFit(); });
}

QList<QRect> TQynNoticeBanner::NoticeGeometries() const
{
    QList<QRect> rects;
    for (int i = 0; i < m_Layout->count(); ++i)
        if (QWidget *card = m_Layout->itemAt(i)->widget())
            rects << QRect(card->mapTo(parentWidget() ? parentWidget() : card, QPoint(0, 0)),
                           card->size());
    return rects;
}

QList<int> TQynNoticeBanner::NoticeHeightsNeeded() const
{
    QList<int> heights;
    for (int i = 0; i < m_Layout->count(); ++i)
        if (QWidget *card = m_Layout->itemAt(i)->widget())
            heights << card->layout()->totalHeightForWidth(card->width());
    return heights;
}

bool TQynNoticeBanner::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    const QEvent::Type type = i_Event->type();
    // The host or the strip kept clear moved, or the stack's own size changed with its cards.
    if ((i_Watched == parentWidget() && type == QEvent::Resize) ||
        (i_Watched == this && type == QEvent::Resize) ||
        (i_Watched == m_KeepClear && (type == QEvent::Resize || type == QEvent::Move ||
                                      type == QEvent::Show || type == QEvent::Hide)))
        Reposition();
    return QFrame::eventFilter(i_Watched, i_Event);
}

void TQynNoticeBanner::Reposition()
{
    m_Layout->activate();
    const QWidget *host = parentWidget();
    if (!host)
        return;
    int bottom = host->height() - 16;
    if (m_KeepClear && m_KeepClear->isVisible()) {
        const int clearTop = m_KeepClear->mapTo(host, QPoint(0, 0)).y();
        bottom = qMin(bottom, clearTop - 8);
    }
    move(host->width() - width() - 16, qMax(0, bottom - height()));
    raise();
}
