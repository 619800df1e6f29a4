/*
 * Queues calls made on any thread so that the GUI thread runs them, in the order they were posted.
 * Poste stores a call under the mutex and asks the application to run TraiteAppelsEnAttente later;
 * that run empties the queue. With no application object yet, a call waits for a later Poste to
 * wake the loop.
 */
#include "AppelGUI.h"

#include <deque>
#include <mutex>

#include <wx/app.h>
#include <wx/thread.h>

namespace
{
std::mutex verrou_appels;
std::deque<std::function<void()>> appels_en_attente;
} // namespace

bool AppelGUI::EstThreadGUI()
{
    return wxThread::IsMain();
}

void AppelGUI::Poste(std::function<void()> appel)
{
    {
        std::lock_guard<std::mutex> garde(verrou_appels);
        appels_en_attente.push_back(std::move(appel));
    }
    // Wakes the event loop, which then runs the waiting calls.
    if (wxTheApp)
        wxTheApp->CallAfter(&AppelGUI::TraiteAppelsEnAttente);
}

void AppelGUI::TraiteAppelsEnAttente()
{
    for (;;)
    {
        std::function<void()> appel;
        {
            std::lock_guard<std::mutex> garde(verrou_appels);
            if (appels_en_attente.empty())
                return;
            appel = std::move(appels_en_attente.front());
            appels_en_attente.pop_front();
        }
        // Runs outside the lock, so a call may post further calls without blocking on the mutex;
        // the loop then runs those too.
        appel();
    }
}
