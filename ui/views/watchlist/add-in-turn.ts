// Adding several symbols to a list one request at a time, as an import or a copy does: it
// stops at the first refusal and says how many went in before it.
import { displayMessage } from '../../api/request';

export interface AddedInTurn {
  added: number;
  /** The refusal's text, with the count added before it; undefined when all went in. */
  error: string | undefined;
}

export async function addInTurn(
  symbols: readonly string[],
  add: (symbol: string) => Promise<void>,
  failText: string,
  addedWord: string,
): Promise<AddedInTurn> {
  let added = 0;
  try {
    for (const symbol of symbols) {
      await add(symbol);
      added++;
    }
    return { added, error: undefined };
  } catch (failure) {
    const message = displayMessage(failure) ?? failText;
    return { added, error: added > 0 ? `${message} (${added} ${addedWord})` : message };
  }
}
