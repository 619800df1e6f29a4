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

    // Under a French locale, makes it active, so that the toolkit's own texts
    // (standard buttons, dialogs, message box captions) come in French;
    // numbers stay written and read as in the C locale.
    static void ActiveLangueUtilisateur();

private:
    FramePrincipal* gui = nullptr;
};

wxDECLARE_APP(wxTavolinApp);

#endif
