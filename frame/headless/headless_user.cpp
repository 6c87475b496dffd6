#include "frame/headless/headless_user.h"

namespace hexlift {

std::string HeadlessUser::Text(int controlId) {
    WizardPage* page = frame.CurrentPage();
    return page ? frame.Text(*page, controlId) : std::string();
}

bool HeadlessUser::Visible(int controlId) {
    WizardPage* page = frame.CurrentPage();
    return page && frame.Visible(*page, controlId);
}

// The frame asks its question within the act, with the answer given beforehand.
bool HeadlessUser::AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                                  uint32_t) {
    const size_t asked = frame.Questions().size();
    answer = yes;
    act();
    answer = false;
    shown = {};
    if (frame.Questions().size() != asked + 1) return false;
    const QuestionBox& box = frame.Questions().back();
    shown.text = box.text;
    shown.caption = box.caption;
    shown.questionIcon = box.icon == MessageIcon::Question;
    shown.yesAndNo = true;  // the frame's question box has Yes and No only
    shown.defaultAnswer = box.defaultAnswer;
    return true;
}

}  // namespace hexlift
