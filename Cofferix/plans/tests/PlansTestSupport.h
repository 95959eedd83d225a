/*
 * Stands in for the services behind the purchase window, so a case can drive an upgrade step by
 * step and read what came of it. A fetch started by the code under test parks its completion in
 * the fake service until the case calls answer(), which makes the order of activation, answer and
 * destruction exact. The recording struct wires that fake, a dialog recorder and plain lists into
 * one set of collaborators.
 */
#pragma once

#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

#include "ShellFakes.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "plans/ApplicationActivation.h"
#include "plans/PurchaseCollaborators.h"

namespace planstest {

// Keeps each fetch's completion for the case to answer; the plan is what the case sets.
class FakeSubscriptionService final : public cofferix::SubscriptionStatusServiceProtocol {
public:
    void updateSubscriptionExpirationInfo(cofferix::AccountCompletion completion) override {
        completions.push_back(std::move(completion));
    }
    cofferix::UserPlan userPlan() const override { return plan; }
    std::optional<std::chrono::sys_seconds> subscriptionExpirationDate() const override {
        return std::nullopt;
    }
    cofferix::MulticastDelegate<cofferix::SubscriptionStatusServiceDelegate>& delegates() override {
        return m_delegates;
    }
    // Answers the oldest fetch not answered yet.
    void answer(const std::optional<cofferix::CommonError>& failure = std::nullopt) {
        // The completion is moved out and the index advanced before the call, so a completion that
        // starts another fetch may grow the vector safely. With no fetch pending, at() throws.
        auto completion = std::move(completions.at(answered++));
        completion(failure);
    }

    cofferix::UserPlan plan = cofferix::UserPlan::freemium;
    // Answered entries stay in place, so size() counts the fetches ever started.
    std::vector<cofferix::AccountCompletion> completions;
    std::size_t answered = 0;

private:
    cofferix::MulticastDelegate<cofferix::SubscriptionStatusServiceDelegate> m_delegates;
};

// Collaborators whose every effect the case reads.
struct RecordingCollaborators {
    // The callbacks capture this and the updater gets a pointer to the activation member, so the
    // struct must stay where it was built and outlive whatever uses the collaborators.
    RecordingCollaborators() {
        collaborators.updater.subscriptionService = service;
        collaborators.updater.dialogs = dialogs;
        collaborators.updater.track = [this](const cofferix::TrackableEvent& event) {
            events.push_back(event);
        };
        collaborators.updater.openURL = [this](const QUrl& url) { opened.push_back(url); };
        collaborators.updater.websiteBaseURL = QStringLiteral("https://www.example.org");
        collaborators.updater.activation = &activation;
        collaborators.updater.startSyncTimers = [this] { ++syncTimerStarts; };
        collaborators.leaveClickBreadcrumb = [this](const QString& control, const QString& screen) {
            breadcrumbs.emplace_back(control, screen);
        };
    }

    std::shared_ptr<FakeSubscriptionService> service = std::make_shared<FakeSubscriptionService>();
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    cofferix::ApplicationActivation activation;
    std::vector<cofferix::TrackableEvent> events;
    std::vector<QUrl> opened;
    std::vector<std::pair<QString, QString>> breadcrumbs;
    int syncTimerStarts = 0;
    cofferix::PurchaseCollaborators collaborators;
};

}  // namespace planstest
