// Strength and speed of Dovrin's computer player:
//  - a match of 1,000 seeded games against a player that picks uniformly among its
//    legal moves, the computer taking black in the even games and white in the odd
//    ones; counters give its share of wins, losses and draws and the mean time of one
//    choice;
//  - one choice on positions of the middle game, timed by Google Benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "ComputerPlayer.h"
#include "ReversiGame.h"

using namespace dovrin;

namespace {

// Totals over a whole match, seen from the computer's side. The time and the move count run across
// all games, so their quotient is a mean per choice, not per game.
struct MatchResult {
    int wins = 0;
    int losses = 0;
    int draws = 0;
    long long computerMoves = 0;
    double choiceSeconds = 0;
};

MatchResult playMatch(int games) {
    MatchResult result;
    for (int game = 0; game < games; ++game) {
        // The seed depends only on the game number (game 0 gives 17, game 1 gives 7936). Both
        // players draw from this one generator, so a change in how many numbers the computer draws
        // also changes its opponent's later moves.
        std::mt19937_64 random(uint64_t(game) * 7919 + 17);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        const int16_t computer = game % 2 == 0 ? kBlack : kWhite;
        ReversiBoard board = ReversiGame().Board;
        int16_t side = kBlack;
        std::vector<int16_t> px, py;
        for (;;) {
            int n = WhereToPut(board, side, px, py);
            if (n == 0) {
                side = opponentOf(side);
                n = WhereToPut(board, side, px, py);
                // Neither side has a move, so the game is over; a single zero count only passes
                // the turn.
                if (n == 0) break;
            }
            int x, y;
            if (side == computer) {
                const auto start = std::chrono::steady_clock::now();
                const std::optional<int> m =
                    ChooseComputerMove(board, side, [&] { return uniform(random); });
                result.choiceSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                ++result.computerMoves;
                x = moveX(*m);
                y = moveY(*m);
            } else {
                // The draw lies in [0, 1), so k stays within 0 to n - 1: with n = 5, a draw of
                // 0.73 gives 3.65, cut to 3.
                const int k = int(uniform(random) * n);
                x = px[size_t(k)];
                y = py[size_t(k)];
            }
            PutRes(board, x, y, side);
        }
        const int own = board.count(computer), other = board.count(opponentOf(computer));
        (own > other ? result.wins : own < other ? result.losses : result.draws)++;
    }
    return result;
}

void BM_MatchAgainstUniformPlayer(benchmark::State& state) {
    const int games = int(state.range(0));
    // Declared outside the loop because the counters below read it after timing ends; they
    // describe the last match played.
    MatchResult r;
    for (auto _ : state) {
        r = playMatch(games);
        benchmark::DoNotOptimize(r);
    }
    state.counters["win_share"] = double(r.wins) / games;
    state.counters["loss_share"] = double(r.losses) / games;
    state.counters["draw_share"] = double(r.draws) / games;
    // Seconds per choice scaled to microseconds: 0.3 s over 30,000 choices gives 10.
    state.counters["us_per_choice"] = r.choiceSeconds / double(r.computerMoves) * 1e6;
    state.counters["choices"] = double(r.computerMoves);
}
BENCHMARK(BM_MatchAgainstUniformPlayer)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Positions after 20 to 40 random moves of seeded games.
std::vector<std::pair<ReversiBoard, int16_t>> middleGames() {
    std::vector<std::pair<ReversiBoard, int16_t>> positions;
    std::mt19937 random(4242);
    // Games that end early are dropped, so this counts positions kept, not games tried.
    while (positions.size() < 256) {
        ReversiBoard board = ReversiGame().Board;
        int16_t side = kBlack;
        std::vector<int16_t> px, py;
        const int plies = 20 + int(random() % 21);
        bool ok = true;
        for (int ply = 0; ply < plies && ok; ++ply) {
            int n = WhereToPut(board, side, px, py);
            if (n == 0) {
                side = opponentOf(side);
                n = WhereToPut(board, side, px, py);
                ok = n > 0;
            }
            if (ok) {
                const int k = int(random() % unsigned(n));
                PutRes(board, px[size_t(k)], py[size_t(k)], side);
            }
        }
        // The side to move must have a legal move here, since the timed loop asks for a choice
        // without handling a pass.
        if (ok && WhereToPut(board, side, px, py) > 0) positions.emplace_back(board, side);
    }
    return positions;
}

void BM_ChooseComputerMove(benchmark::State& state) {
    // Built before the timed loop, so the random play is not measured.
    const auto positions = middleGames();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [board, side] = positions[i++ % positions.size()];
        // A constant replaces the generator, which keeps its cost out of the timing and gives a
        // position the same draws each time the index wraps round to it.
        benchmark::DoNotOptimize(ChooseComputerMove(board, side, [] { return 0.5; }));
    }
}
BENCHMARK(BM_ChooseComputerMove);

}  // namespace

BENCHMARK_MAIN();
