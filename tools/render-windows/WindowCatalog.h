#pragma once

// The windows the render tool draws. Each source file of this folder registers its windows
// with QYN_RENDER_WINDOW; adding a window is adding one block:
//
//     QYN_RENDER_WINDOW("main-window")
//     {
//         auto window = std::make_unique<TFrmAcquire>();
//         ... fill it with sample data ...
//         return window;
//     }
//
// The block returns the top-level widget to draw (shown offscreen at its own size, then
// grabbed into <name>.png). The skin is set up and message boxes are recorded, not shown.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

struct TRenderEntry
{
    const char *Name;
    std::function<std::unique_ptr<QWidget>()> Make;
};

std::vector<TRenderEntry> &RenderCatalog();

struct TRenderRegistrar
{
    TRenderRegistrar(const char *i_Name, std::unique_ptr<QWidget> (*i_Make)())
    {
        RenderCatalog().push_back({i_Name, i_Make});
    }
};

#define QYN_RENDER_CONCAT2(a, b) a##b
#define QYN_RENDER_CONCAT(a, b) QYN_RENDER_CONCAT2(a, b)
#define QYN_RENDER_WINDOW(name)                                                                    \
    static std::unique_ptr<QWidget> QYN_RENDER_CONCAT(RenderMake_, __LINE__)();                    \
    static const TRenderRegistrar QYN_RENDER_CONCAT(RenderRegistrar_, __LINE__)(                   \
        name, &QYN_RENDER_CONCAT(RenderMake_, __LINE__));                                          \
    static std::unique_ptr<QWidget> QYN_RENDER_CONCAT(RenderMake_, __LINE__)()
