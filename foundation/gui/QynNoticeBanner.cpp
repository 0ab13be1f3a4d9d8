#include "foundation/gui/QynNoticeBanner.h"

#include <QEvent>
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

// One notice card; clicking it dismisses it.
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
        row->setContentsMargins(10, 8, 12, 8);
        row->setSpacing(10);
        auto *icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(IconFor(i_eType)).pixmap(24, 24));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(i_StrTitle, this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setForegroundRole(QPalette::ToolTipText);
        auto *message = new QLabel(i_StrMessage, this);
        message->setWordWrap(true);
        message->setForegroundRole(QPalette::ToolTipText);
        message->setTextFormat(Qt::PlainText);
        title->setTextFormat(Qt::PlainText);
        texts->addWidget(title);
        texts->addWidget(message);
        row->addLayout(texts, 1);
        setFixedWidth(320);
    }
    QString Text() const { return m_StrText; }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { deleteLater(); }

private:
    QString m_StrText;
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

QStringList TQynNoticeBanner::NoticeTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_Layout->count(); ++i)
        if (auto *card = dynamic_cast<TNoticeCard *>(m_Layout->itemAt(i)->widget()))
            texts << card->Text();
    return texts;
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
