#ifndef WXTAVOLINAPP_H
#define WXTAVOLINAPP_H

#include <wx/app.h>

class FramePrincipal;

// The application: creates and shows the main window.
class wxTavolinApp : public wxApp
{
public:
    virtual ~wxTavolinApp();
    bool OnInit() override;

private:
    FramePrincipal* gui = nullptr;
};

wxDECLARE_APP(wxTavolinApp);

#endif
