/*
 * Answers whether the window may close, and allows trash emptying when the trashes are empty or
 * the user agrees.
 */
#include "app/acquire/CloseGuard.h"

bool CloseGuard::CanClose(bool i_TrashesHoldDocuments, const std::function<bool()> &i_AskEmptyTrash)
{
    if (!i_TrashesHoldDocuments) {
        m_bTrashEmptyingAllowed = true;
        return true;
    }
    const bool yes = i_AskEmptyTrash && i_AskEmptyTrash();
    if (yes)
        m_bTrashEmptyingAllowed = true;
    return yes;
}
