#pragma once

// The main window's model in one place: the company session with its trays, the documents of
// the current tray, the document area's selection with its commit gate and what the area
// shows, the page images, the next scan's brightness and contrast and the file-type tables,
// over the workspace manager that pairs each company's repository with its trash. No widget
// here: the window's controllers are given this model and draw it; the flows change it
// through its operations.
//
// Destruction order is member order reversed: adjustments, images, area, selection, documents,
// session, tables, workspaces, activity.
// The window commits the current document (Documents.Forget()) before it lets the model go.

#include "app/acquire/Activity.h"
#include "app/acquire/CompanySession.h"
#include "app/acquire/DocumentArea.h"
#include "app/acquire/DocumentSelection.h"
#include "app/acquire/PageImages.h"
#include "app/acquire/ScanAdjustments.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocuments.h"
#include "workspace/WorkspaceManager.h"

struct TAcquireModel
{
    explicit TAcquireModel(const IFileTypePictureSource *i_Pictures = nullptr)
        : Tables(i_Pictures)
    {}

    // What the window is doing: every entry point asks it before it acts.
    TActivity Activity;
    TWorkspaceManager Workspaces;
    TSupportedFileTables Tables;
    TCompanySession Session{Workspaces, Tables};
    TTrayDocuments Documents{Session};
    TDocumentSelection Selection{Session, Documents};
    TDocumentArea Area{Session, Documents, Selection};
    TPageImages Images;
    TScanAdjustments ScanAdjustments;
};
