#pragma once

#include <functional>

// Decides whether the main window may close, and remembers whether the user allowed the
// trashes to be emptied. Only a close that passed this guard may empty them: any other way
// out of the program (a restart after a lost login, the end of the login window) keeps them.
class CloseGuard
{
public:
    // i_TrashesHoldDocuments: some trash counts a document. i_AskEmptyTrash asks the user
    // and answers true for Yes. Answers whether the window may close.
    bool CanClose(bool i_TrashesHoldDocuments, const std::function<bool()> &i_AskEmptyTrash);

    bool TrashEmptyingAllowed() const { return m_bTrashEmptyingAllowed; }

private:
    bool m_bTrashEmptyingAllowed = false;
};
