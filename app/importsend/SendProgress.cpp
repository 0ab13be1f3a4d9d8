/*
 * Reports a send's progress on the send panel of the given IImportSendUI, with one caption and one
 * gauge step per document.
 */
#include "app/importsend/SendProgress.h"

#include "app/importsend/ImportSendUI.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynTranslate.h"

TSendProgress::TSendProgress(IImportSendUI &zeUI, int i_iCount)
    : m_UI(zeUI)
    , m_iCount(i_iCount)
{
    // The gauge starts at 1, so 3 documents give a range of 1 to 4: three steps.
    m_UI.ProgressOpen(IImportSendUI::TeProgressPanel::Send,
                      qynTr("Veuillez patienter pendant l'envoi..."), i_iCount + 1);
}

void TSendProgress::Step(int i_iIndex)
{
    // Index 0 of 3 reads "(1 sur 3)".
    m_UI.ProgressStep(
        IImportSendUI::TeProgressPanel::Send,
        TMessageFormat::Fill(qynTr("Veuillez patienter pendant l'envoi (%d sur %d)..."),
                             {QString::number(i_iIndex + 1), QString::number(m_iCount)}));
}
