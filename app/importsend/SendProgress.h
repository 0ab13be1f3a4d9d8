#pragma once

// The send progress panel shared by the journal and document-management sends: opened with
// "Veuillez patienter pendant l'envoi..." and a gauge of one step per document, then one
// "(i sur n)" caption and gauge step per document. Closing stays with the caller's end-of-send
// guard, which also runs when the send stops early.

class IImportSendUI;

class TSendProgress
{
public:
    TSendProgress(IImportSendUI &zeUI, int i_iCount);
    // Caption of the document of 0-based index i_iIndex, and one gauge step.
    void Step(int i_iIndex);

private:
    IImportSendUI &m_UI;
    int m_iCount;
};
