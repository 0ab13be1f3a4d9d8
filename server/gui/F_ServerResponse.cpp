/*
 * Builds the error window for a failed server request: a glyph, the selectable message, a group
 * box that shows the server's reply as an expandable tree, and a button row whose visible buttons
 * depend on retry mode. SetMessage is meant to run before each ShowModal: it resets the result,
 * refills the tree from the raw reply and resizes the window, shrinking it when the tree stays
 * empty. Each button ends the modal loop through done with its own result, and closing by Esc or
 * the window's menu goes through reject. The raw reply bytes kept by SetMessage are what the copy
 * command puts on the clipboard, next to the message text.
 */
#include "server/gui/F_ServerResponse.h"

#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/SkinFactory.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The full size with the detail group shown; SetMessage works out the shorter height from
// ClientHeight.
constexpr int ClientWidth = 555;
constexpr int ClientHeight = 343;

// Strings are shown without the quotes that dump would add; numbers, booleans and null use dump,
// e.g. 404 gives "404" and true gives "true".
QString ScalarText(const nlohmann::ordered_json &i_Value)
{
    if (i_Value.is_string())
        return QString::fromStdString(i_Value.get<std::string>());
    return QString::fromStdString(i_Value.dump());
}

} // namespace

TFrmServerResponse::TFrmServerResponse(QWidget *i_Parent, bool i_bModeRetry)
    : QDialog(i_Parent)
    , m_bModeRetry(i_bModeRetry)
{
    setObjectName("FrmServerResponse");
    setWindowTitle(qynTr("Erreur"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 12);
    root->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    m_Image1 = new QLabel(this);
    m_Image1->setFixedSize(65, 74);
    m_Image1->setAlignment(Qt::AlignCenter);
    const TFrmSkin *skin = QynActiveSkin();
    // With no active skin, or no glyph by that name, the pixmap is null and the standard critical
    // icon at 48 x 48 is used instead.
    const QPixmap picture = skin ? skin->GetGlyph("error") : QPixmap();
    m_Image1->setPixmap(picture.isNull()
                            ? style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48)
                            : picture);
    top->addWidget(m_Image1, 0, Qt::AlignTop);
    m_lblText = new QLabel(this);
    m_lblText->setWordWrap(true);
    // Plain text, so markup characters in the server's message show as typed.
    m_lblText->setTextFormat(Qt::PlainText);
    m_lblText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblText->setMinimumHeight(65);
    top->addWidget(m_lblText, 1);
    root->addLayout(top);

    m_GrpJSON = new QGroupBox(qynTr("Détail"), this);
    auto *grpLayout = new QVBoxLayout(m_GrpJSON);
    grpLayout->setContentsMargins(6, 6, 6, 6);
    m_JSONTreeDetail = new QTreeWidget(m_GrpJSON);
    m_JSONTreeDetail->setHeaderHidden(true);
    m_JSONTreeDetail->setFocusPolicy(Qt::NoFocus);
    m_JSONTreeDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_JSONTreeDetail->setIndentation(16);
    // For a scroll area the requested position is in viewport coordinates, which is why the popup
    // maps it from the viewport.
    m_JSONTreeDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    grpLayout->addWidget(m_JSONTreeDetail);
    // This fixed height is what SetMessage subtracts when the detail group is hidden.
    m_GrpJSON->setFixedHeight(170);
    root->addWidget(m_GrpJSON);

    m_popmTree = new QMenu(this);
    QAction *copy = m_popmTree->addAction(qynTr("Copier dans le presse-papier"));
    connect(copy, &QAction::triggered, this, [this] { ippmCopyClick(); });
    connect(m_JSONTreeDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &i_Pos) {
                m_popmTree->popup(m_JSONTreeDetail->viewport()->mapToGlobal(i_Pos));
            });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_btAbort = new QPushButton(qynTr("Abandonner"), this);
    m_btRetry = new QPushButton(qynTr("Réessayer"), this);
    m_btIgnore = new QPushButton(qynTr("Ignorer"), this);
    m_btClose = new QPushButton(qynTr("Fermer"), this);
    buttons->addStretch(1);
    // Auto-default is off, so Enter triggers only the button made default below. The tab order is
    // set separately, ending on the close button.
    for (QPushButton *button : {m_btAbort, m_btRetry, m_btClose, m_btIgnore}) {
        button->setMinimumWidth(110);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    root->addLayout(buttons);
    setTabOrder(m_btAbort, m_btRetry);
    setTabOrder(m_btRetry, m_btIgnore);
    setTabOrder(m_btIgnore, m_btClose);

    connect(m_btAbort, &QPushButton::clicked, this, [this] { done(ServerResponse::mrAbort); });
    connect(m_btRetry, &QPushButton::clicked, this, [this] { done(ServerResponse::mrRetry); });
    connect(m_btIgnore, &QPushButton::clicked, this, [this] { done(ServerResponse::mrIgnore); });
    connect(m_btClose, &QPushButton::clicked, this, [this] { done(ServerResponse::mrOk); });

    m_btAbort->setVisible(m_bModeRetry);
    m_btRetry->setVisible(m_bModeRetry);
    m_btIgnore->setVisible(m_bModeRetry);
    m_btClose->setVisible(!m_bModeRetry);
    (m_bModeRetry ? m_btRetry : m_btClose)->setDefault(true);

    // The height is read back after setFixedSize, so m_iOriginalHeight is 343 and later resizes
    // start from it.
    setFixedSize(ClientWidth, ClientHeight);
    m_iOriginalHeight = height();
}

void TFrmServerResponse::SetMessage(const QString &i_StrMsg, const QByteArray *i_JSONDetail)
{
    // Clears the previous showing's result so that a reused window starts afresh.
    setResult(ServerResponse::mrNone);
    m_JSONTreeDetail->clear();
    m_lblText->setText(i_StrMsg);
    m_JSONDocDetail = i_JSONDetail ? *i_JSONDetail : QByteArray();

    if (!m_JSONDocDetail.isEmpty()) {
        // Updates are switched off during the fill and switched on again on both paths, since the
        // catch does not rethrow.
        m_JSONTreeDetail->setUpdatesEnabled(false);
        try {
            if (const auto json = TServerResponseModel::ParseDetail(m_JSONDocDetail))
                FillTree(*json, nullptr, QString());
        } catch (const std::exception &e) {
            // The message is shown all the same, without its technical detail.
            QynTraceExc(QStringLiteral("!!! server detail not shown"), e);
            // A partly filled tree is dropped, so the group is hidden as if there were no detail.
            m_JSONTreeDetail->clear();
        }
        m_JSONTreeDetail->setUpdatesEnabled(true);
        if (m_JSONTreeDetail->topLevelItemCount() > 0)
            m_JSONTreeDetail->scrollToItem(m_JSONTreeDetail->topLevelItem(0));
    }

    const bool hasTree = m_JSONTreeDetail->topLevelItemCount() > 0;
    m_GrpJSON->setVisible(hasTree);
    // Example: with no tree the height is 343 - 170 - 12 = 161; the 12 is the root layout's
    // spacing that goes with the hidden group.
    const int wanted = hasTree ? m_iOriginalHeight : m_iOriginalHeight - m_GrpJSON->height() - 12;
    setFixedSize(ClientWidth, wanted);
}

// Builds one item per JSON value, depth first, keeping the reply's key order. Containers show
// their size: key "errors" with two elements gives "errors [2]", and a root object with three keys
// gives "{3}". Scalars show "key : value", and array elements use their index ("0", "1") as key.
void TFrmServerResponse::FillTree(const nlohmann::ordered_json &i_Json, QTreeWidgetItem *i_Parent,
                                  const QString &i_StrKey)
{
    QString text;
    if (i_Json.is_object() || i_Json.is_array()) {
        const QString count = i_Json.is_object() ? QStringLiteral("{%1}") : QStringLiteral("[%1]");
        text = (i_StrKey.isEmpty() ? QString() : i_StrKey + QLatin1Char(' ')) +
               count.arg(i_Json.size());
    } else {
        text = i_StrKey.isEmpty() ? ScalarText(i_Json) : i_StrKey + " : " + ScalarText(i_Json);
    }
    auto *item = i_Parent ? new QTreeWidgetItem(i_Parent, QStringList(text))
                          : new QTreeWidgetItem(m_JSONTreeDetail, QStringList(text));
    if (i_Json.is_object()) {
        for (auto it = i_Json.begin(); it != i_Json.end(); ++it)
            FillTree(it.value(), item, QString::fromStdString(it.key()));
    } else if (i_Json.is_array()) {
        int index = 0;
        for (const auto &element : i_Json)
            FillTree(element, item, QString::number(index++));
    }
    // Every item is expanded, so the whole reply is visible without clicks.
    item->setExpanded(true);
}

int TFrmServerResponse::ShowModal()
{
    return exec();
}

void TFrmServerResponse::reject()
{
    // Esc or the window's close gives mrCancel rather than QDialog's plain rejected code.
    done(ServerResponse::mrCancel);
}

QString TFrmServerResponse::CopyText() const
{
    // Built from the bytes as received, not from the tree, so the copy holds the full reply even
    // when parsing failed.
    return TServerResponseModel::CopyText(m_lblText->text(), m_JSONDocDetail);
}

void TFrmServerResponse::ippmCopyClick()
{
    QApplication::clipboard()->setText(CopyText());
}
