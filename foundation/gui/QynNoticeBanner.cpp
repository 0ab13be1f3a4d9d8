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
    if (i_Host)
        i_Host->installEventFilter(this);
    hide();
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

bool TQynNoticeBanner::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    if (i_Watched == parentWidget() && i_Event->type() == QEvent::Resize)
        Reposition();
    return QFrame::eventFilter(i_Watched, i_Event);
}

void TQynNoticeBanner::Reposition()
{
    adjustSize();
    if (const QWidget *host = parentWidget())
        move(host->width() - width() - 16, host->height() - height() - 16);
    raise();
}
