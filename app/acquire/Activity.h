#pragma once

// What the main window is doing, in one place. The long steps (a company opening, an import, a
// send, a scan, a tray command, a page edit) turn the event loop as they go, so that a close is
// read during them; every entry point asks this state before it acts, so that nothing the step
// did not expect runs inside it: a drop waits, a command, a timer or a chooser waits or is
// refused, and a close or an end signal asks the step to stop at its next turn.
//
// The hourly ping is a step too: its request turns the loop like any other, and a command started
// there would run inside the ping and hold its answer past the request's time limit.
//
// Steps nest (an import inside a company opening, a page edit inside a tray command): each kind
// is counted, and the state is idle only once every step entered has left. Ending is sticky: once
// asked, every step sees it until the end was taken back (a close the user refused).

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

enum class TeActivity
{
    Idle,
    OpeningCompany,
    Importing,
    Sending,
    Scanning,
    KeepingSession, // the hourly ping
    TrayCommand,
    PageEdit,
    Ending,
};

class TActivity : public QObject
{
    Q_OBJECT
public:
    // The innermost step running; Ending once an end was asked, whatever still unwinds.
    TeActivity Current() const;
    bool IsIdle() const { return Current() == TeActivity::Idle; }
    // No step runs (an end may have been asked).
    bool IsStepFree() const { return m_Steps.isEmpty(); }
    bool IsRunning(TeActivity i_eStep) const { return m_Steps.contains(i_eStep); }
    // May be read from any thread (a transfer's closing callback).
    bool IsEnding() const { return m_bEnding.load(); }

    void Enter(TeActivity i_eStep);
    // Leaves the innermost step of that kind (steps of other kinds may have been entered since).
    void Leave(TeActivity i_eStep);
    // The current step stops at its next turn, and no new one starts.
    void AskEnd();
    // The end was refused (the user kept the window): steps may start again.
    void TakeBackEnd();

    // The rules every entry point follows.
    // A drop taken while a step runs waits for it; none runs once the end was asked.
    bool MayImportDrop() const { return IsIdle(); }
    // A command, a chooser or a timer's work starts only when nothing else runs.
    bool MayStart() const { return IsIdle(); }
    // A close may ask its questions (a dialog of its own) only when no step runs: inside a step
    // the dialog would stand in the middle of its work (a transfer waiting on it).
    bool MayAskAtClose() const { return IsStepFree(); }

    static QString Name(TeActivity i_eStep);

signals:
    void Changed();
    // Every step left: what waited for the window may run.
    void StepsEnded();

private:
    QList<TeActivity> m_Steps; // entered, outermost first
    std::atomic<bool> m_bEnding{false};
};

// A step entered for the life of the scope, left on every way out. Does nothing without an
// activity (flows used without the window's model).
class TActivityScope
{
public:
    TActivityScope(TActivity *i_Activity, TeActivity i_eStep)
        : m_Activity(i_Activity)
        , m_eStep(i_eStep)
    {
        if (m_Activity)
            m_Activity->Enter(m_eStep);
    }
    ~TActivityScope()
    {
        if (m_Activity)
            m_Activity->Leave(m_eStep);
    }
    TActivityScope(const TActivityScope &) = delete;
    TActivityScope &operator=(const TActivityScope &) = delete;

private:
    TActivity *m_Activity;
    TeActivity m_eStep;
};
