#pragma once

// What the document area offers for the model's selection: the tree's context menu (also
// shown over the thumbnail views), the rotation and unlock buttons, and the contrast button.
// Each item is shown when the selection rules offer it for the selection and a flow has
// registered a handler for it.

#include "app/acquire/TreeSelectionRules.h"

class TTreeCommands;
struct TAcquireModel;
struct TDocumentAreaUi;

class TDocumentTreeMenu
{
public:
    // All three outlive the menu's part.
    TDocumentTreeMenu(TDocumentAreaUi &i_Ui, const TAcquireModel &i_Model,
                      const TTreeCommands &i_Commands);

    bool IsOffered(TreeMenuItem i_eItem) const;
    // The menu's items and the buttons, for the selection and the display mode.
    void Update();
    // While a failed opening is told: the menu's items stay disabled until Update.
    void Disable();
    void UpdateImageProcessingButton();

private:
    bool CanEditSelection(TeSelectionKind i_eKind) const;

    TDocumentAreaUi &m_Ui;
    const TAcquireModel &m_Model;
    const TTreeCommands &m_Commands;
};
