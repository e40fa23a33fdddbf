// `TForm`: the form base of the windows that report their showing to the usage analytics (the
// signature settings window and the wait window). After the whole show step of the window (its
// own showEvent included) the window hook runs; the main window, the catalogue and the dialogs
// derive from the plain Qt classes and report nothing.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace ensino::gui {

// The window hook: one page view naming the window's class, unless analytics is off or the class
// is on the exclusion list. Never throws and never waits on the network.
void formularioMostrado(const QWidget& janela) noexcept;

template <class Base>
class TForm : public Base {
  public:
    using Base::Base;

  protected:
    bool event(QEvent* e) override {
        const bool tratado = Base::event(e);
        // Shows the program asks for; a window the system brings back is not shown again.
        if (e->type() == QEvent::Show && !e->spontaneous()) formularioMostrado(*this);
        return tratado;
    }
};

}  // namespace ensino::gui
