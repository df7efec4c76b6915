// Scaffold: replaced by the news list.
export interface NewsListProps {
  onOpenArticle: (uuid: string) => void;
}
export function NewsList(_props: NewsListProps) {
  return null;
}
