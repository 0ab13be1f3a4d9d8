/*
 * Builds the trace window as a resizable top-level dialog whose whole client area is one read-only
 * memo. The Add overloads append to that memo in call order and ClearMessage empties it.
 */
#include "app/shell/gui/F_PopupTrace.h"

#include "foundation/QynTranslate.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TFrmPopupMessage::TFrmPopupMessage(QWidget *i_Parent)
    : QDialog(i_Parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                            Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmPopupMessage"));
    setWindowTitle(qynTr("Trace"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Lines never wrap and may be wider than the window, so both scroll bars stay on screen even
    // when the text fits.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(568, 349);
    // The window is centred on the primary screen's free area; with no primary screen it keeps its
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmPopupMessage::Add(const QString &i_Str)
{
    Memo1->appendPlainText(i_Str);
}

void TFrmPopupMessage::Add(const QStringList &i_StrList)
{
    for (const QString &line : i_StrList)
        Memo1->appendPlainText(line);
}

void TFrmPopupMessage::ClearMessage()
{
    Memo1->clear();
}
