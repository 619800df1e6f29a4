#ifndef PANELABOUT_H
#define PANELABOUT_H

#include <wx/panel.h>

// The "À propos" page: name, information rows, description and credits.
class PanelAbout : public wxPanel
{
public:
    PanelAbout(wxWindow* parent, int id);
    virtual ~PanelAbout();
};

#endif
