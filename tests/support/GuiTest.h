#ifndef GUITEST_H
#define GUITEST_H

#include <functional>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// Dispatches pending events for about `ms` milliseconds.
inline void ProcessEvents(int ms = 50)
{
    wxStopWatch sw;
    do
    {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop)
            while (loop->Pending())
                loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (sw.Time() < ms);
}

// Dispatches events until `condition` holds or `ms` milliseconds pass; returns the condition.
inline bool ProcessEventsUntil(const std::function<bool()>& condition, int ms = 10000)
{
    wxStopWatch sw;
    while (!condition())
    {
        if (sw.Time() > ms)
            return false;
        ProcessEvents(5);
    }
    return true;
}

// A shown top-level frame to build a panel in; destroyed with the fixture.
struct FenetreTest
{
    wxFrame* frame;
    explicit FenetreTest(const wxSize& taille = wxSize(900, 700))
        : frame(new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, taille))
    {
        frame->Show();
        ProcessEvents(20);
    }
    ~FenetreTest()
    {
        frame->Destroy();
        ProcessEvents(10);
    }
};

#endif
