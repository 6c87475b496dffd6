#include "testkit/headless/headless_user.h"

namespace hexlift {

std::string HeadlessUser::Text(int controlId) {
    WizardPage* page = shell.CurrentPage();
    return page ? shell.Text(*page, controlId) : std::string();
}

bool HeadlessUser::Visible(int controlId) {
    WizardPage* page = shell.CurrentPage();
    return page && shell.Visible(*page, controlId);
}

// The shell asks its question within the act, with the answer given beforehand.
bool HeadlessUser::AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                                  uint32_t) {
    const size_t asked = shell.Questions().size();
    answer = yes;
    act();
    answer = false;
    shown = {};
    if (shell.Questions().size() != asked + 1) return false;
    const QuestionBox& box = shell.Questions().back();
    shown.text = box.text;
    shown.caption = box.caption;
    shown.questionIcon = box.icon == MessageIcon::Question;
    shown.yesAndNo = true;  // the shell's question box has Yes and No only
    shown.defaultAnswer = box.defaultAnswer;
    return true;
}

}  // namespace hexlift
