// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The results collection's working values: one instance for the whole run, never reset.
struct ExchangeState
{
    QString resultsAnswer;
    QString candidateText;
    qint16 voteCount = 0;
    QString okText;
    QString boothText;
    qint16 candidateNumber = 0;
    int boothAnswerMatch = 0;
    int candidateAnswerMatch = 0;
    int countAnswerMatch = 0;
    int candidateIndex = 0;
};
