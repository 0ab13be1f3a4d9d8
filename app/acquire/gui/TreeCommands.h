#pragma once

// The commands of the document tree's context menu (and of the two buttons the same rules
// drive), shared by the window's controllers without them knowing each other: a flow
// registers the handler of the items it implements; an item without handler stays hidden.
// The selection the flows read here is the model's (TDocumentSelection), never the tree's.
//
// What callers may rely on:
// - Register() binds an item once (a second call replaces the handler); Run() does nothing
//   for an item without handler; the menu's actions call Run().
// - Selection() lists the selected nodes, the primary node first, then the others in tree
//   order.

#include "app/acquire/TreeSelectionRules.h"

#include <QList>
#include <QObject>
#include <array>
#include <functional>

class TTreeCommands : public QObject
{
    Q_OBJECT
public:
    using THandler = std::function<void()>;
    explicit TTreeCommands(QObject *i_Parent = nullptr)
        : QObject(i_Parent)
    {}

    void Register(TreeMenuItem i_eItem, THandler i_Handler)
    {
        m_Handlers[static_cast<size_t>(i_eItem)] = std::move(i_Handler);
        emit HandlersChanged();
    }
    bool Has(TreeMenuItem i_eItem) const
    {
        return static_cast<bool>(m_Handlers[static_cast<size_t>(i_eItem)]);
    }
    // Nothing runs while the gate refuses: a key or a menu read inside another step's turns
    // would start a command in the middle of it.
    void Run(TreeMenuItem i_eItem) const
    {
        if (m_Gate && !m_Gate())
            return;
        if (const THandler &h = m_Handlers[static_cast<size_t>(i_eItem)])
            h();
    }
    void SetGate(std::function<bool()> i_Gate) { m_Gate = std::move(i_Gate); }

    // The model's selection, given by the document controller.
    void SetSelectionSource(std::function<QList<SelectedNode>()> i_Source)
    {
        m_Selection = std::move(i_Source);
    }
    QList<SelectedNode> Selection() const
    {
        return m_Selection ? m_Selection() : QList<SelectedNode>();
    }
    // The selected documents (selection order) and the selected pages of one document (page
    // order): the one reading of the selection every flow uses.
    QList<int> SelectedDocuments() const { return TreeSelectionRules::DocumentsOf(Selection()); }
    QList<int> SelectedPagesOf(int i_iDocument) const
    {
        return TreeSelectionRules::PagesOf(Selection(), i_iDocument);
    }

signals:
    void HandlersChanged();

private:
    std::array<THandler, static_cast<size_t>(TreeMenuItem::Count)> m_Handlers;
    std::function<QList<SelectedNode>()> m_Selection;
    std::function<bool()> m_Gate;
};
