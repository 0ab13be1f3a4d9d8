// Sample renderings of the foundation's controls and boxes.

#include "WindowCatalog.h"

#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/QynMessageBoxDialog.h"
#include "foundation/gui/QynNoticeBanner.h"
#include "foundation/gui/QyncyFGButtonStateManager.h"
#include "foundation/gui/SkinFactory.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Configures a QMessageBox through TQynMessageBoxDialog::Setup with the given kind, caption,
// message and default button, but never executes it, so the tool can show it and grab it like any
// other widget. The unique_ptr<QMessageBox> converts to unique_ptr<QWidget> on return.
std::unique_ptr<QWidget> MessageBox(TeQynDialogKind i_Kind, const QString &i_Caption,
                                    const QString &i_Message, TMsgDlgBtn i_Default)
{
    auto box = std::make_unique<QMessageBox>();
    TQynMessageBoxDialog::Setup(*box, {i_Kind, i_Caption, i_Message, i_Default});
    return box;
}

} // namespace

QYN_RENDER_WINDOW("dialog-error")
{
    return MessageBox(TeQynDialogKind::Error, qynTr("Erreur"),
                      qynTr("Impossible de charger les paramètres de configuration."), mbOK);
}

QYN_RENDER_WINDOW("dialog-question")
{
    // The question is made of two separately translated sentences joined by a newline, so the box
    // shows them on two lines.
    return MessageBox(TeQynDialogKind::Question, qynTr("Question"),
                      qynTr("Une nouvelle version de l'application est disponible.") + "\n" +
                          qynTr("Voulez-vous l'installer ?"),
                      mbYes);
}

QYN_RENDER_WINDOW("dialog-retry")
{
    return MessageBox(TeQynDialogKind::Retry, qynTr("Avertissement"),
                      "La conversion du document Document0003 a échoué.", mbRetry);
}

QYN_RENDER_WINDOW("foundation-tray-column")
{
    const TFrmSkin *skin = QynActiveSkin();
    // The column is styled as the main books panel and given a fixed size of 250×330, which is the
    // size the picture is grabbed at.
    auto column = std::make_unique<TQynCyPanel>();
    skin->AssignMainPanBooks(column.get());
    column->resize(250, 330);
    auto *layout = new QVBoxLayout(column.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Every tray button receives this same manager, and each also gets group index 1 below.
    auto manager = std::make_shared<TQyncyFGButtonStateManager>();
    // Each row gives a caption, a document count and the skin styling to use: Kind 0 selects
    // AssignBtATraiter, 1 selects AssignBtBannette, and any other value selects
    // AssignBtBannetteGED. The last row has an empty caption and a count of 3.
    const struct
    {
        const char *Caption;
        int Count;
        int Kind; // 0 to classify, 1 journal, 2 document management
    } trays[] = {{"Documents à classer", 2, 0},
                 {"Achats", 12, 1},
                 {"Ventes", 0, 1},
                 {"Banque", 5, 1},
                 {"", 3, 2}};
    // The row whose count is 12 is remembered here and clicked once the column is complete, so the
    // picture shows the column after that click.
    TQynCyFlatGriddedButton *selected = nullptr;
    for (const auto &tray : trays) {
        // Each button sits in its own 56-pixel-high panel whose layout leaves a one-pixel margin
        // under the button.
        auto *container = new TQynCyPanel(column.get());
        container->setFixedHeight(56);
        auto *inner = new QVBoxLayout(container);
        inner->setContentsMargins(0, 0, 0, 1);
        auto *button = new TQynCyFlatGriddedButton(container);
        inner->addWidget(button);
        button->SetCaption(tray.Caption);
        button->SetGroupIndex(1);
        button->SetButtonStateManager(manager);
        if (tray.Kind == 0)
            skin->AssignBtATraiter(button);
        else if (tray.Kind == 1)
            skin->AssignBtBannette(button);
        else
            skin->AssignBtBannetteGED(button);
        // The sub-caption is the count followed by a fixed suffix; the row with count 12 reads "12
        // document(s)".
        button->SetSubCaption(QString::number(tray.Count) + " document(s)");
        if (tray.Count == 12)
            selected = button;
        layout->addWidget(container);
    }
    layout->addStretch(1);
    // The trash bar comes after the stretch, so it sits at the bottom of the column. It takes the
    // idle colour of the BtTrash tray template, which is the same template family AssignBtTrash
    // uses for the button inside it.
    auto *trashBar = new TQynCyPanel(column.get());
    trashBar->SetColor(skin->TrayButtonTemplate("BtTrash")->ColorIdle());
    trashBar->setFixedHeight(48);
    auto *trashLayout = new QHBoxLayout(trashBar);
    trashLayout->setContentsMargins(0, 0, 0, 0);
    auto *trash = new TQynCyFlatGriddedButton(trashBar);
    trash->SetCounter(4);
    skin->AssignBtTrash(trash);
    trash->setFixedSize(48, 48);
    trashLayout->addWidget(trash);
    trashLayout->addStretch(1);
    layout->addWidget(trashBar);
    // The click happens only after all buttons share the manager and group, so it acts on the
    // finished set.
    selected->click();
    return column;
}

QYN_RENDER_WINDOW("foundation-buttons-and-progress")
{
    const TFrmSkin *skin = QynActiveSkin();
    auto top = std::make_unique<TQynCyPanel>();
    skin->AssignMainPanAll(top.get());
    top->resize(720, 250);
    auto *layout = new QVBoxLayout(top.get());
    layout->setContentsMargins(0, 0, 0, 12);
    auto *band = new TQynCyPanel(top.get());
    // The band at the top is styled as the main top panel; its two other arguments are passed as
    // nullptr.
    skin->AssignMainPanTop(band, nullptr, nullptr);
    band->setFixedHeight(56);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(10, 8, 10, 8);
    bandLayout->setSpacing(6);
    auto add = [&](const QString &i_Caption) {
        auto *b = new TQynCyFlatButton(band);
        b->SetCaption(i_Caption);
        b->setFixedHeight(38);
        bandLayout->addWidget(b);
        return b;
    };
    TQynCyFlatButton *cabinet = add("Cabinet Martin && Associés");
    cabinet->setFixedWidth(150);
    TQynCyFlatButton *company = add("SARL Boulangerie du Port");
    company->setFixedWidth(150);
    TQynCyFlatButton *scan = add(qynTr("Numériser"));
    TQynCyFlatButton *send = add(qynTr("Envoyer"));
    bandLayout->addStretch(1);
    // The last two buttons get no caption. AssignMainPanTopButtons receives them together with the
    // others, and nullptr for the third slot, which this band leaves without a button.
    TQynCyFlatButton *config = add(QString());
    TQynCyFlatButton *help = add(QString());
    skin->AssignMainPanTopButtons(cabinet, company, nullptr, scan, send, config, help);
    layout->addWidget(band);

    // The progression panel has a fixed size of 380×90 and is centred horizontally, 30 pixels
    // below the band.
    auto *panel = new TQynCyProgressionPanel(top.get());
    skin->AssignProgressionPanel(panel);
    panel->SetCaption(qynTr("Veuillez patienter durant le traitement..."));
    panel->setFixedSize(380, 90);
    layout->addSpacing(30);
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return top;
}

QYN_RENDER_WINDOW("foundation-notices-in-window")
{
    auto host = std::make_unique<TQynCyPanel>();
    // The notices are added to a banner that is a child of a panel styled as the main client area,
    // one of information type and one of warning type, each with its own title and text.
    QynActiveSkin()->AssignMainPanClient(host.get());
    host->resize(640, 300);
    auto *banner = new TQynNoticeBanner(host.get());
    banner->AddNotice(TeQynNotificationType::Information, qynTr("Envoi"),
                      "12 documents ont été envoyés.", 10000);
    banner->AddNotice(TeQynNotificationType::Warning, qynTr("Recherche de mises à jour"),
                      "Le paquetage d'installation semble corrompu.", 10000);
    return host;
}
